#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "render/CommandLine.h"

// One option of corvana-render: what the parser matches, what it does with
// the value, and what --help says of it. A new option is a new row of the
// table in OptionTable.cpp; the parser and the help text both read it.
struct TOptionSpec {
  std::string_view Heading;   // a heading --help sets before this option ("Colours"), or empty
  char Short = 0;             // 0: long form only
  std::string_view Long;      // without the dashes
  std::string_view Argument;  // the value's name in the help ("NUM"); empty for a flag; "[NAME]": optional, given
                              // only as --name=value
  std::string Help;           // one paragraph; --help wraps it
  // Sets what the option says; throws TUsageError for a value that makes no sense.
  std::function<void(std::string_view value, TCommandLine& line)> Apply;

  bool TakesValue() const { return !Argument.empty(); }
  bool ValueOptional() const { return Argument.starts_with('['); }
};

// Every option, in the order --help lists them.
std::span<const TOptionSpec> OptionTable();
