// Field values and the calendar arithmetic of date fields.
#include "table.h"

namespace velmor::table {

// Each accessor returns the stored alternative when v_ holds that type, and otherwise a default
// (empty text, 0, false, a default Date or Time). Asking for the wrong kind never throws.
std::string Value::text() const {
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  return {};
}

int32_t Value::integer() const {
  if (auto* n = std::get_if<int32_t>(&v_)) return *n;
  return 0;
}

bool Value::logical() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  return false;
}

Date Value::date() const {
  if (auto* d = std::get_if<Date>(&v_)) return *d;
  return {};
}

Time Value::time() const {
  if (auto* t = std::get_if<Time>(&v_)) return *t;
  return {};
}

namespace {

// Days from 0000-03-01 (the civil-from-days algorithm counts from March so that the
// leap day falls at the end of its year).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February belong to the previous March-based year, so 2024-02-10 is counted in year
  // 2023.
  y -= m <= 2;
  // This takes the floor of y / 400 for negative years too. Each 400-year era has 146097 days.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // doy is the day within the March-based year. For March 1, m - 3 = 0 gives (0 + 2) / 5 = 0, so
  // doy = 0. For February 1, m + 9 = 11 gives (1683 + 2) / 5 = 337, so doy = 337.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe);
}

const int64_t kDayOne = daysFromCivil(1, 1, 1) - 1;  // so that 0001-01-01 is day 1

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

}  // namespace

Date dateFromYmd(int year, int month, int day) {
  // Years outside 1..9999, bad months and impossible days such as 2023-02-29 give the default Date
  // rather than a day number.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > daysInMonth(year, month))
    return {};
  return Date{static_cast<int32_t>(daysFromCivil(year, month, day) - kDayOne)};
}

void ymdFromDate(Date date, int& year, int& month, int& day) {
  // Day numbers of zero or below yield 0 for year, month and day.
  if (date.day <= 0) {
    year = month = day = 0;
    return;
  }
  int64_t z = date.day + kDayOne + 0;
  // Inverse of daysFromCivil.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March, so mp 10 and 11 are January and February, and the next line moves
  // them into the following calendar year.
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(y + (m <= 2));
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

}  // namespace velmor::table
