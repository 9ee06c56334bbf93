#pragma once

#include <QApplication>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

// A failure that the message box shows with a second line: what went wrong,
// then why (the system's reason).
class TDetailedError : public std::runtime_error {
 public:
  TDetailedError(const std::string& message, std::string detail)
      : std::runtime_error(message), detail_(std::move(detail)) {}
  const std::string& Detail() const { return detail_; }

 private:
  std::string detail_;
};

// The application object: the event loop, the pass over pending events that a
// long handler makes between steps, and the exception display, which shows a
// failure in a message box with its message and lets the program go on.
// When Qt can reach no window system, the construction ends the program with
// one line on standard error, the program's name and why, and exit code
// kNoDisplayExitCode (platform/Display.h) instead of Qt's abort.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  // Handles the events waiting now, then returns.
  static void ProcessMessages();

  // The pass over waiting events that a long handler makes between two of its
  // steps, cheap enough for every row of a drawing. Posted events (queued
  // calls, zero-time timers, repaint requests, and all that other threads
  // hand over) are delivered at every call. The full pass of ProcessMessages,
  // which also takes in the window system's input, the timers and sockets,
  // costs a system call (about 2 us here, as much as a whole row), and is made
  // when kFullPassIntervalNs has passed since the last one: input is then
  // handled within 1 ms, below what a user can notice, and Qt's timers count
  // in whole milliseconds anyway.
  static constexpr std::int64_t kFullPassIntervalNs = 1'000'000;
  static void ProcessMessagesBetweenSteps();

  // Shows the exception's message, and the detail of a TDetailedError on a
  // line of its own. Used for failures in event handlers and at start-up.
  static void ShowException(const std::exception& e);
  static void ShowException(const QString& message, const QString& detail = {});

  // Where ShowException sends the message (without the detail); the default
  // opens a message box, which also shows the detail. Tests replace it to
  // read what the user would see.
  using ExceptionSink = std::function<void(const QString&)>;
  static ExceptionSink SetExceptionSink(ExceptionSink sink);

  // Last line of defence for an exception that escapes an event handler.
  bool notify(QObject* receiver, QEvent* event) override;
};

// Wraps an event handler so that an exception it raises reaches the exception
// display instead of unwinding through the toolkit.
template <class Handler>
auto Guarded(Handler handler) {
  return [handler = std::move(handler)](auto&&... args) {
    try {
      handler(std::forward<decltype(args)>(args)...);
    } catch (const std::exception& e) {
      TApplication::ShowException(e);
    }
  };
}
