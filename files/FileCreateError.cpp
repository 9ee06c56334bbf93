/*
 * Builds the exception's message from the path alone and keeps the reason beside it.
 */
#include "files/FileCreateError.h"

namespace {

std::string CannotCreateMessage(const std::filesystem::path& path) {
  std::string message = "Cannot create file ";
  message += path.native();
  return message;
}

}  // namespace

TFileCreateError::TFileCreateError(const std::filesystem::path& path, std::error_code reason)
    : std::runtime_error(CannotCreateMessage(path)), path_(path), reason_(reason) {}

void ThrowCannotCreate(const std::filesystem::path& path, int error) {
  // The generic category reads the number as an errno value.
  throw TFileCreateError(path, std::error_code(error, std::generic_category()));
}
