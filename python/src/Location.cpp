/*
 * Gives Python the Location class over TViewLocation. No constructor is bound here, so Python code
 * makes one with parse; str writes the text back, and repr wraps that text in a parse call. The
 * properties have getters but no setters, and they read from the two halves of a location: the
 * recipe, with its rule, and the view.
 */
#include <string>

#include "picture/ViewLocation.h"
#include "python/src/Shared.h"

namespace py = pybind11;

void AddLocation(py::module_& m) {
  py::class_<TViewLocation> location(m, "Location",
                            "A place in the triangle and how it is drawn: the line of text that corvana-explore's\n"
                            "'Copy location' gives and that corvana-render --location=TEXT draws.\n\n"
                            "  loc = corvana.Location.parse('corvana:m=3;rows=0:80;size=400x300')\n"
                            "  str(loc)   # every field written, in the programs' order");
  // Makes the class show under the package's name instead of that of the compiled module.
  location.attr("__module__") = "corvana";
  // With py::is_operator, comparing with an object of another type yields NotImplemented instead
  // of a TypeError, so == is simply False. The properties use lambdas because the values lie in
  // nested members or behind methods.
  location.def_static("parse", &ParseLocation, py::arg("text"),
                  "The location the text gives; ValueError, naming the field, for anything malformed,\n"
                  "out of range, repeated or unknown.")
      .def("__str__", &FormatLocation)
      .def("__repr__", [](const TViewLocation& l) { return "corvana.Location.parse('" + FormatLocation(l) + "')"; })
      .def("__eq__", [](const TViewLocation& a, const TViewLocation& b) { return a == b; }, py::is_operator())
      .def_property_readonly("modulus", [](const TViewLocation& l) { return l.Recipe.Rule.Modulus; }, "The modulus m.")
      .def_property_readonly("K", [](const TViewLocation& l) { return l.Recipe.Rule.K; }, "The coefficient K.")
      .def_property_readonly("L", [](const TViewLocation& l) { return l.Recipe.Rule.L; }, "The coefficient L.")
      .def_property_readonly("M", [](const TViewLocation& l) { return l.Recipe.Rule.M; }, "The coefficient M.")
      .def_property_readonly("lock_ones", [](const TViewLocation& l) { return l.Recipe.LockOnes; },
                             "Whether entry 0 of every row after row 0 is set to 1.")
      .def_property_readonly("size", [](const TViewLocation& l) { return py::make_tuple(l.View.Width(), l.View.Height()); },
                             "(width, height) of the picture in pixels.")
      .def_property_readonly("top_row", [](const TViewLocation& l) { return l.View.TopRow(); },
                             "The row at the picture's top line.");
}
