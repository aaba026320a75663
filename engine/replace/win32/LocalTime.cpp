#include <windows.h>

#include "replace/DateTime.h"

CDateTime LocalDateTime(long long secondsSinceEpoch) {
  // FILETIME counts 100 ns from 1601; the zone's rules for that very date
  // (summer time or not) come from SystemTimeToTzSpecificLocalTime, as
  // Explorer shows a file's time.
  const unsigned long long ticks = static_cast<unsigned long long>(secondsSinceEpoch + 11644473600LL) * 10000000ULL;
  FILETIME fileTime;
  fileTime.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFULL);
  fileTime.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  SYSTEMTIME utc = {};
  SYSTEMTIME local = {};
  CDateTime result;
  if (secondsSinceEpoch < -11644473600LL || !FileTimeToSystemTime(&fileTime, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    return result;
  }
  result.year = local.wYear;
  result.month = local.wMonth;
  result.day = local.wDay;
  result.hour = local.wHour;
  result.minute = local.wMinute;
  result.second = local.wSecond;
  return result;
}
