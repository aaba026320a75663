// A date and time of day as a name shows it: local time for a file's
// modification time, as the camera wrote it for a photo's EXIF date.
#pragma once

struct CDateTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to the month's last
  int hour = 0;
  int minute = 0;
  int second = 0;  // 0 to 60 (a leap second)

  friend bool operator==(const CDateTime& a, const CDateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
  }
};

// True when every field is in its range and the day is in its month
// (years 0 to 9999, so that %Y is always four digits).
bool IsValidDateTime(const CDateTime& time);

// The day of the year, 1 to 366.
int DayOfYear(const CDateTime& time);

// A time as seconds since 1970-01-01 00:00:00 UTC in the user's local
// time (the system's time zone rules for that date, summer time included).
CDateTime LocalDateTime(long long secondsSinceEpoch);
