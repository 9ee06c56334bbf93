#pragma once

#include <stdexcept>
#include <string>

// A command line (or a colour file it names) that makes no sense; the message
// says what is wrong, without the program's name.
class TUsageError : public std::runtime_error {
 public:
  explicit TUsageError(const std::string& message) : std::runtime_error(message) {}
};
