#include <pybind11/pybind11.h>

#include "files/FileCreateError.h"
#include "python/src/Shared.h"
#include "triangle/Workers.h"

namespace py = pybind11;

TWorkers& ModuleWorkers() {
  // Never destroyed: its threads must not be joined while the interpreter shuts down.
  static TWorkers* workers = new TWorkers();
  return *workers;
}

py::int_ CountToPython(TCellCount count) {
  const std::string text = CountText(count);
  return py::reinterpret_steal<py::int_>(PyLong_FromString(text.c_str(), nullptr, 10));
}

// The compiled half of the corvana package: the package's __init__ checks
// and broadcasts the arguments, this converts them for the C++ layers.
PYBIND11_MODULE(_corvana, m) {
  m.doc() = "The C++ engine of Corvana; use the corvana package, which checks the arguments.";
  // A file that cannot be made is the system's refusal: OSError, with the path and why.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const TFileCreateError& e) {
      PyErr_SetString(PyExc_OSError, ("cannot create file " + e.Path().string() + ": " + e.ReasonText()).c_str());
    }
  });
  AddBinomial(m);
  AddRow(m);
  AddLocation(m);
  AddPicture(m);
  AddStats(m);
}
