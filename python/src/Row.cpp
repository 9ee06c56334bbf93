/*
 * Hands Python a stretch of one row as a NumPy array. The array is allocated first, then filled in
 * batches through a raw pointer while the interpreter lock is released, and returned once the lock
 * is held again.
 */
#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "picture/RowEntries.h"
#include "python/src/Shared.h"
#include "triangle/RowDriver.h"

namespace py = pybind11;

namespace {

// Entries first ... last of row n under the rule, as int32; the caller has
// checked first <= last <= n and the length.
py::array_t<std::int32_t> Row(std::uint64_t n, std::int32_t modulus, std::uint64_t first, std::uint64_t last,
                              std::int32_t K, std::int32_t L, std::int32_t M, bool lockOnes) {
  if (first > last || last > n) throw std::invalid_argument("first <= last <= n is needed");
  py::array_t<std::int32_t> out(static_cast<py::ssize_t>(last - first + 1));
  std::int32_t* values = out.mutable_data();
  {
    py::gil_scoped_release release;
    const TRowRule rule{K, L, M, modulus};
    ReadRowEntries(rule, lockOnes, n, first, last, &ModuleWorkers(),
                   [&](std::span<const std::uint64_t> ks, std::span<const std::int32_t> batch) {
                     // The offset comes from the batch's first entry number, so batches may arrive
                     // in any order: with first = 10, a batch starting at entry 14 goes to values
                     // + 4.
                     std::copy(batch.begin(), batch.end(), values + (ks.front() - first));
                   });
  }
  return out;
}

}  // namespace

void AddRow(py::module_& m) {
  m.def("row", &Row, py::arg("n"), py::arg("m"), py::arg("first"), py::arg("last"), py::arg("K"), py::arg("L"),
        py::arg("M"), py::arg("lock_ones"), "Entries first ... last of row n under the rule, as int32.");
}
