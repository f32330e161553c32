// The calendar's rule, in one place for the engine's packed dates and the
// application's clock setting: the Gregorian calendar, whose February has
// 29 days in a year divisible by 400, or by 4 and not by 100 (2000 and 2028
// yes; 1900, 2100 and 2027 no). Inline and without engine state, so the
// application's portable core uses it without linking the engine.
#pragma once

#include <cstdint>

inline bool Calendar_IsLeapYear(int64_t year) {
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

// Days in a month of a year; 0 for a month outside 1 to 12.
inline int Calendar_DaysInMonth(int64_t year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && Calendar_IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1 January of year 0 to the date (0 for that day), for a year of
// 0 or later and a month of 1 to 12.
inline int64_t Calendar_DayNumber(int64_t year, int month, int day) {
    // The leap years before this one: year 0 and every fourth after it,
    // but for the centuries not divisible by 400.
    int64_t n = year * 365 + (year + 3) / 4 - (year + 99) / 100 + (year + 399) / 400;
    for (int m = 1; m < month; ++m) n += Calendar_DaysInMonth(year, m);
    return n + day - 1;
}
