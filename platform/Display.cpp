/*
 * Judges from environment variables alone, without contacting a display, whether opening a window
 * is bound to fail, and returns the reason or an empty string.
 */
#include "platform/Display.h"

#include <cstdlib>
#include <string_view>

namespace {

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  // A variable that is unset and one set to nothing read alike, so an empty DISPLAY counts as
  // none.
  return value ? std::string_view(value) : std::string_view();
}

}  // namespace

std::string MissingDisplay() {
  const std::string_view platform = Variable("QT_QPA_PLATFORM");
  const bool x11 = !Variable("DISPLAY").empty();
  if (platform.empty()) {
    if (x11 || !Variable("WAYLAND_DISPLAY").empty() || Variable("XDG_SESSION_TYPE") == "wayland") return {};
    return "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  }
  // "xcb", or "xcb:option=value"; a list such as "wayland;xcb" is Qt's to try.
  const std::string_view name = platform.substr(0, platform.find(':'));
  if (name == "xcb" && !x11) return "no display found (QT_QPA_PLATFORM is xcb and DISPLAY is not set)";
  return {};
}
