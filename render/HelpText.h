#pragma once

#include <string>

// What --help and --version print, in the manner of GNU tools.
std::string HelpText();
std::string VersionText();
