#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "python/src/Shared.h"
#include "triangle/BinomialModulo.h"
#include "triangle/Workers.h"

namespace py = pybind11;

namespace {

// Entries a part of the work takes at least, so that small arrays stay on one thread.
constexpr std::size_t kPartEntries = 1 << 14;

// out[i] = C(n[i], k[i]) mod m[i], each array C-contiguous and of one length;
// the caller has checked 0 <= k <= n <= kMaxRow and 1 <= m <= kMaxModulus.
py::array_t<std::int32_t> BinomialMod(const py::array_t<std::int64_t, py::array::c_style>& n,
                                      const py::array_t<std::int64_t, py::array::c_style>& k,
                                      const py::array_t<std::int32_t, py::array::c_style>& m) {
  const auto size = static_cast<std::size_t>(n.size());
  if (static_cast<std::size_t>(k.size()) != size || static_cast<std::size_t>(m.size()) != size) {
    throw std::invalid_argument("n, k and m must have one length");
  }
  py::array_t<std::int32_t> out(static_cast<py::ssize_t>(size));
  const std::int64_t* ns = n.data();
  const std::int64_t* ks = k.data();
  const std::int32_t* ms = m.data();
  std::int32_t* values = out.mutable_data();
  {
    py::gil_scoped_release release;
    // One table per modulus that occurs.
    std::map<std::int32_t, std::unique_ptr<TBinomialModulo>> tables;
    std::int32_t seen = 0;  // the modulus of the last entry, whose table is made
    for (std::size_t i = 0; i < size; ++i) {
      if (ms[i] < 1 || ms[i] > TBinomialModulo::kMaxModulus) throw std::invalid_argument("m out of range");
      if (ns[i] < 0 || ks[i] < 0 || ks[i] > ns[i]) throw std::invalid_argument("n and k out of range");
      if (ms[i] == seen) continue;
      seen = ms[i];
      auto& table = tables[ms[i]];
      if (!table) {
        table = std::make_unique<TBinomialModulo>();
        table->Build(ms[i]);
      }
    }
    const bool one = tables.size() == 1;
    const TBinomialModulo* only = one ? tables.begin()->second.get() : nullptr;
    TWorkers& workers = ModuleWorkers();
    const std::size_t wanted = std::max<std::size_t>(1, size / kPartEntries);
    const int parts = static_cast<int>(std::min<std::size_t>(wanted, static_cast<std::size_t>(workers.Threads()) * 4));
    workers.Run(parts, [&](int part) {
      const std::size_t from = size * static_cast<std::size_t>(part) / static_cast<std::size_t>(parts);
      const std::size_t to = size * static_cast<std::size_t>(part + 1) / static_cast<std::size_t>(parts);
      for (std::size_t i = from; i < to; ++i) {
        const TBinomialModulo& table = one ? *only : *tables.find(ms[i])->second;
        values[i] = table.Value(static_cast<std::uint64_t>(ns[i]), static_cast<std::uint64_t>(ks[i]));
      }
    });
  }
  return out;
}

}  // namespace

void AddBinomial(py::module_& m) {
  m.attr("MAX_BINOMIAL_MODULUS") = TBinomialModulo::kMaxModulus;
  m.attr("MAX_BINOMIAL_ROW") = TBinomialModulo::kMaxRow;
  m.def("binomial_mod", &BinomialMod, py::arg("n"), py::arg("k"), py::arg("m"),
        "C(n, k) mod m over three flat arrays of one length (int64, int64, int32).");
}
