#pragma once

#include <string>

// The exit code of a window program that finds no display to open its window
// on, the same as for a wrong command line: the program was asked for
// something it cannot do here.
inline constexpr int kNoDisplayExitCode = 2;

// Why the environment leaves no display for a window, or empty when it may
// have one. Read before the application object, whose construction would end
// the process (Qt aborts when no window system can be reached). Qt's default
// window system and an explicit QT_QPA_PLATFORM=xcb need DISPLAY; without
// QT_QPA_PLATFORM a Wayland session (WAYLAND_DISPLAY or XDG_SESSION_TYPE) may
// serve instead. Any other platform named (offscreen, wayland, vnc, ...) is
// left to Qt, and a failure there is reported by TApplication.
std::string MissingDisplay();
