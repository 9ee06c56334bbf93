#pragma once

// Time stamps: days since 30 December 1899 00:00 with the time of day as
// fraction, so that 0.5 is noon of that day and 37515.25 is 06:00 on
// 16 September 2002.

// The time stamp of a civil date and time.
double TimeStampOf(int year, unsigned month, unsigned day, int hour, int minute, int second, int millisecond = 0);

// The local date and time now, to the millisecond. Throws std::runtime_error
// when the system cannot give the local time.
double LocalTimeStamp();
