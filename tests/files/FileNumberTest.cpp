// The clock side of a saved picture's name: time stamps and file numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "files/FileNumber.h"
#include "files/TimeStamp.h"

namespace {

struct TFileNumberCase {
  const char* Name;
  double T;
  int Number;
};
void PrintTo(const TFileNumberCase& c, std::ostream* os) { *os << c.Name << " (t = " << c.T << ")"; }

class FileNumberTable : public testing::TestWithParam<TFileNumberCase> {};

TEST_P(FileNumberTable, DayAndStepsOfTheDay) { EXPECT_EQ(FileNumber(GetParam().T), GetParam().Number); }

// The fractions are binary ones, so that t and t * 100000 are exact and the
// expected numbers can be worked out by hand.
INSTANTIATE_TEST_SUITE_P(
    TimeStamps, FileNumberTable,
    testing::Values(
        // 15 * 1000 + 3751525000 mod 1000; the product needs more than 32 bits.
        TFileNumberCase{"SixInTheMorningOfDay37515", 37515.25, 15000},
        TFileNumberCase{"StartOfTheCount", 0.0, 0},
        // 0.00390625 * 100000 = 390.625.
        TFileNumberCase{"NoLeadingZeros", 0.00390625, 390},
        // 1 - 2^-20: 99999.90... steps, the day still 0.
        TFileNumberCase{"LastStepBeforeMidnight", 1.0 - 1.0 / 1048576, 999},
        TFileNumberCase{"Midnight", 1.0, 1000},
        TFileNumberCase{"LargestNumber", 100.0 - 1.0 / 1048576, 99999},
        TFileNumberCase{"DayPartWrapsAfter100Days", 100.0, 0},
        // 4500000390.625 steps: 390 taken whole; wrapped to 32 bits it would give 94.
        TFileNumberCase{"StepsBeyond32Bits", 45000.00390625, 390},
        TFileNumberCase{"YearNineThousandNineHundredNinetyNine", 2958465.5, 65000}),
    [](const testing::TestParamInfo<TFileNumberCase>& info) { return std::string(info.param.Name); });

TEST(FileNumber, RefusesTimeStampsThatAreNoDate) {
  EXPECT_THROW(FileNumber(-0.25), std::domain_error);
  EXPECT_THROW(FileNumber(std::numeric_limits<double>::quiet_NaN()), std::domain_error);
  EXPECT_THROW(FileNumber(std::numeric_limits<double>::infinity()), std::domain_error);
  EXPECT_THROW(FileNumber(1e13), std::domain_error);
}

TEST(TimeStamp, DaysSinceTheLastDaysOf1899) {
  EXPECT_DOUBLE_EQ(TimeStampOf(1899, 12, 30, 0, 0, 0), 0.0);
  EXPECT_DOUBLE_EQ(TimeStampOf(1899, 12, 31, 12, 0, 0), 1.5);
  // 1900 is no leap year: 2 days of 1899, 31 of January, 28 of February.
  EXPECT_DOUBLE_EQ(TimeStampOf(1900, 3, 1, 0, 0, 0), 61.0);
  EXPECT_DOUBLE_EQ(TimeStampOf(2000, 1, 1, 18, 0, 0), 36526.75);
  EXPECT_DOUBLE_EQ(TimeStampOf(2002, 9, 16, 6, 0, 0), 37515.25);
  // 864 ms are 1/100000 of a day, one file number step.
  EXPECT_DOUBLE_EQ(TimeStampOf(1899, 12, 30, 0, 0, 0, 864), 0.00001);
  EXPECT_DOUBLE_EQ(TimeStampOf(2002, 9, 16, 23, 59, 59, 999), 37516.0 - 1.0 / 86400000);
}

// Sets the time zone for one test and puts the old one back.
class TTimeZone {
 public:
  explicit TTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TTimeZone() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  TTimeZone(const TTimeZone&) = delete;
  TTimeZone& operator=(const TTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

// The Unix epoch, 1 January 1970, is day 25569.
double UtcTimeStampNow() { return 25569.0 + static_cast<double>(std::time(nullptr)) / 86400.0; }

TEST(TimeStamp, LocalTimeIsTheClockInTheLocalZone) {
  constexpr double kTwoSeconds = 2.0 / 86400.0;
  {
    const TTimeZone utc("UTC0");
    EXPECT_NEAR(LocalTimeStamp(), UtcTimeStampNow(), kTwoSeconds);
  }
  {
    // POSIX signs are inverted: three hours east of UTC.
    const TTimeZone east("XYZ-3");
    EXPECT_NEAR(LocalTimeStamp(), UtcTimeStampNow() + 0.125, kTwoSeconds);
  }
}

}  // namespace
