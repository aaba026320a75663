/*
 * Checks that a date and time lie within the calendar and counts a date's day in its year, both
 * from one table of month lengths.
 */
#include "replace/DateTime.h"

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool IsValidDateTime(const CDateTime& time) {
  // The month is tested before DaysInMonth indexes its table with it; second 60 admits a leap
  // second.
  return time.year >= 0 && time.year <= 9999 && time.month >= 1 && time.month <= 12 && time.day >= 1 &&
         time.day <= DaysInMonth(time.year, time.month) && time.hour >= 0 && time.hour <= 23 && time.minute >= 0 &&
         time.minute <= 59 && time.second >= 0 && time.second <= 60;
}

int DayOfYear(const CDateTime& time) {
  int day = time.day;
  for (int month = 1; month < time.month && month <= 12; ++month) day += DaysInMonth(time.year, month);
  return day;
}
