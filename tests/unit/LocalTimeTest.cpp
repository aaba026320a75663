// A file's modification time in local time, summer time included, in the
// zone that CTest runs the unit tests in (TZ, tests/unit/CMakeLists.txt):
// a POSIX rule, so that no zone data is needed. Wine takes a process's
// zone from its TZ as the C library does, so both builds see one zone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "replace/DateTime.h"
#include "replace/Replacement.h"

namespace {

constexpr char kZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";

TEST(LocalTimeTest, FollowsTheZoneAndItsSummerTime) {
  const char* zone = std::getenv("TZ");
  ASSERT_EQ(std::string(kZone), zone != nullptr ? zone : "") << "CTest runs this test with TZ=" << kZone;
  // 2024-07-01 12:34:56 UTC (summer time, +2) and 2024-01-15 23:30:00 UTC
  // (+1, into the next day and the next day of the year).
  EXPECT_EQ("2024-07-01 14:34:56", FormatDateTime("%Y-%m-%d %H:%M:%S", LocalDateTime(1719837296LL)));
  EXPECT_EQ("2024-01-16 00:30:00 016", FormatDateTime("%Y-%m-%d %H:%M:%S %j", LocalDateTime(1705361400LL)));
  // The hour that summer time skips and the one it repeats.
  EXPECT_EQ("2024-03-31 03:00:00", FormatDateTime("%Y-%m-%d %H:%M:%S", LocalDateTime(1711846800LL)));
  EXPECT_EQ("2024-10-27 02:30:00", FormatDateTime("%Y-%m-%d %H:%M:%S", LocalDateTime(1729989000LL)));
}

}  // namespace
