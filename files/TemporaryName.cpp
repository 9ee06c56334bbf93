#include "files/TemporaryName.h"

#include <unistd.h>

#include <atomic>

namespace {

std::atomic<unsigned> counter{0};

}  // namespace

std::string TemporaryNameFor(std::string_view name) {
  // Built by appending: each piece is copied once, into a string of its own.
  std::string temporary;
  temporary.reserve(name.size() + 32);
  temporary += '.';
  temporary += name;
  temporary += '.';
  temporary += std::to_string(::getpid());
  temporary += '-';
  temporary += std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
  temporary += ".tmp";
  return temporary;
}
