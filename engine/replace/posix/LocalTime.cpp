/*
 * Converts epoch seconds to local calendar fields with localtime_r.
 */
#include <ctime>

#include "replace/DateTime.h"

CDateTime LocalDateTime(long long secondsSinceEpoch) {
  const time_t seconds = static_cast<time_t>(secondsSinceEpoch);
  struct tm local = {};
  CDateTime result;
  // A time it cannot convert yields the default, 1970-01-01 00:00:00.
  if (localtime_r(&seconds, &local) == nullptr) return result;
  result.year = local.tm_year + 1900;
  result.month = local.tm_mon + 1;
  result.day = local.tm_mday;
  result.hour = local.tm_hour;
  result.minute = local.tm_min;
  result.second = local.tm_sec;
  return result;
}
