/*
 * Turns a civil date and time into days since a fixed epoch plus a fraction of a day, and feeds
 * the local clock, split by localtime_r, through the same sum.
 */
#include "files/TimeStamp.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace {

constexpr double kMillisecondsPerDay = 86400000.0;

}  // namespace

double TimeStampOf(int year, unsigned month, unsigned day, int hour, int minute, int second, int millisecond) {
  using namespace std::chrono;
  constexpr sys_days kEpoch = December / 30 / 1899;
  const sys_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
  const double days = static_cast<double>((date - kEpoch).count());
  const double ms = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond;
  // 06:00 is 21600000 ms and so 0.25. Days before the epoch are negative and the fraction is still
  // added: 29 December 1899 06:00 gives -1 + 0.25 = -0.75.
  return days + ms / kMillisecondsPerDay;
}

double LocalTimeStamp() {
  using namespace std::chrono;
  const system_clock::time_point now = system_clock::now();
  // floor keeps the millisecond within 0 to 999, and both parts come from one clock reading, so
  // they belong together.
  const auto seconds = floor<std::chrono::seconds>(now);
  const auto millisecond = static_cast<int>(duration_cast<milliseconds>(now - seconds).count());
  const std::time_t whole = system_clock::to_time_t(seconds);
  std::tm local{};
  if (localtime_r(&whole, &local) == nullptr) throw std::runtime_error("Cannot read the local date and time");
  return TimeStampOf(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                     static_cast<unsigned>(local.tm_mday), local.tm_hour, local.tm_min, local.tm_sec, millisecond);
}
