#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>

#include "triangle/CellCounts.h"

class TWorkers;

// The module's one pool of threads (triangle/Workers), made at first use.
TWorkers& ModuleWorkers();

// A count of cells (up to 2^128) as a Python int.
pybind11::int_ CountToPython(TCellCount count);

// Each part of the module adds its functions and classes.
void AddBinomial(pybind11::module_& m);
void AddRow(pybind11::module_& m);
void AddLocation(pybind11::module_& m);
void AddPicture(pybind11::module_& m);
void AddStats(pybind11::module_& m);
