// A file's modification time in local time, summer time included: the
// zone set through TZ for this process (a POSIX rule, no zone data needed).

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "replace/DateTime.h"
#include "replace/Replacement.h"

namespace {

TEST(LocalTimeTest, FollowsTheZoneAndItsSummerTime) {
  const char* before = std::getenv("TZ");
  const std::string saved = before != nullptr ? before : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  // 2024-07-01 12:34:56 and 2024-01-15 23:30:00 UTC.
  EXPECT_EQ("2024-07-01 14:34:56", FormatDateTime("%Y-%m-%d %H:%M:%S", LocalDateTime(1719837296LL)));
  EXPECT_EQ("2024-01-16 00:30:00 016", FormatDateTime("%Y-%m-%d %H:%M:%S %j", LocalDateTime(1705361400LL)));
  if (before != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
