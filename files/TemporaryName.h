#pragma once

#include <string>
#include <string_view>

// A hidden name for a file being written before it becomes `name`:
// "." + name + "." + process id + "-" + a counter + ".tmp", a new one each call.
std::string TemporaryNameFor(std::string_view name);
