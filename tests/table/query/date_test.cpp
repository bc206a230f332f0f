/*
 * Checks the conversion between calendar dates and day numbers: dates from year 1 to 9999, across
 * century and leap-year edges, must get rising numbers and convert back unchanged, and impossible
 * dates must give day zero.
 */
#include <gtest/gtest.h>

#include "table/table.h"

using namespace velmor::table;

TEST(DateNumbers, RoundTripAndOrderAcrossLeapYearsAndCenturies) {
  struct Case { int y, m, d; } cases[] = {
      {1, 1, 1}, {1900, 2, 28}, {1900, 3, 1}, {2000, 2, 29}, {2006, 12, 31}, {2024, 2, 29}, {9999, 12, 31}};
  int32_t previous = 0;
  for (auto c : cases) {
    Date date = dateFromYmd(c.y, c.m, c.d);
    EXPECT_GT(date.day, previous) << c.y << "-" << c.m << "-" << c.d;
    previous = date.day;
    int y, m, d;
    ymdFromDate(date, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
  }
  // Day numbers start at 1 for 1 January of year 1, and 2000 is a leap year, so 28 February to 1
  // March spans two days through the 29th.
  EXPECT_EQ(dateFromYmd(1, 1, 1).day, 1);
  EXPECT_EQ(dateFromYmd(2000, 3, 1).day - dateFromYmd(2000, 2, 28).day, 2);
}

TEST(DateNumbers, ImpossibleDatesGiveDayZero) {
  EXPECT_EQ(dateFromYmd(2023, 2, 29).day, 0);
  // 1900 is divisible by 100 but not 400, so unlike 2000 it has no 29 February.
  EXPECT_EQ(dateFromYmd(1900, 2, 29).day, 0);
  EXPECT_EQ(dateFromYmd(2024, 13, 1).day, 0);
  EXPECT_EQ(dateFromYmd(2024, 4, 31).day, 0);
  EXPECT_EQ(dateFromYmd(0, 1, 1).day, 0);
}
