#pragma once

#include <span>
#include <string>

#include "render/RenderOptions.h"

enum class TCommandAction { Render, Help, Version };

struct TCommandLine {
  TCommandAction Action = TCommandAction::Render;
  TRenderOptions Options;
};

// Reads the arguments after the program's name, in the manner of GNU tools:
// long options as "--name=value" or "--name value", short ones as "-x value"
// or "-xvalue", flags combinable ("-qf"), "--" ends the options. --help and
// --version end the reading where they stand; an error before them is still
// reported. Throws TUsageError for an unknown option, a missing or
// out-of-range value, a missing or extra operand, or an output name that ends
// in the suffix of no output format (picture/OutputFormats.h).
TCommandLine ParseCommandLine(std::span<const std::string> args);
