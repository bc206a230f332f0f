// The client's date format and the program's short date format that follows it.
#include "dataset/settings.h"

#include <QStringList>

#include "core/errors.h"

namespace velmor::data {

// Function-local static: it is built on the first call and shared by every caller from then on, so
// every reader of the date format sees one setting.
ClientSettings& ClientSettings::instance() {
  static ClientSettings settings;
  return settings;
}

QString ClientSettings::dateFormat() const {
  return monthFirst_ ? QStringLiteral("MM/dd/ccyy") : QStringLiteral("dd/MM/ccyy");
}

void ClientSettings::setDateFormat(const QString& format) {
  // Surrounding blanks and letter case are ignored, so " DD/MM/CCYY " selects day first; the error
  // text quotes the format as it was given.
  const QString f = format.trimmed().toLower();
  bool monthFirst;
  if (f == QLatin1String("mm/dd/ccyy"))
    monthFirst = true;
  else if (f == QLatin1String("dd/mm/ccyy"))
    monthFirst = false;
  else
    throw DatabaseError(QStringLiteral("Date format \"%1\" is not supported").arg(format).toStdString());
  // Setting the format already in force emits nothing, so listeners re-read their texts only on a
  // real change.
  if (monthFirst == monthFirst_) return;
  monthFirst_ = monthFirst;
  emit dateFormatChanged();
}

QString ClientSettings::shortDateFormat() const {
  return monthFirst_ ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy");
}

QChar ClientSettings::dateSeparator() const { return QLatin1Char('/'); }

bool ClientSettings::monthFirst() const { return monthFirst_; }

table::DateOrder ClientSettings::dateOrder() const {
  return monthFirst_ ? table::DateOrder::MonthFirst : table::DateOrder::DayFirst;
}

QString ClientSettings::formatDate(const QDate& date) const {
  // An invalid (null) QDate gives an empty text.
  return date.isValid() ? date.toString(shortDateFormat()) : QString();
}

namespace {

// A number of `minDigits` to `maxDigits` digits, or -1.
int readNumber(const QString& part, int minDigits, int maxDigits) {
  // Widths are checked before the digits: with 4..4 for the year, "16" is refused, and "123" fails
  // as a day or month.
  if (part.size() < minDigits || part.size() > maxDigits) return -1;
  // Only ASCII digits pass: isDigit() alone also accepts digits of other scripts, which the code
  // bound of 127 excludes.
  for (QChar c : part)
    if (!c.isDigit() || c.unicode() > 127) return -1;
  return part.toInt();
}

}  // namespace

QDate ClientSettings::parseDate(const QString& text) const {
  // "04/08/2016" splits into three parts; "04/08" or "4/8/20/16" gives another count and an
  // invalid date.
  const QStringList parts = text.trimmed().split(dateSeparator());
  if (parts.size() != 3) return {};
  const int first = readNumber(parts[0], 1, 2);
  const int second = readNumber(parts[1], 1, 2);
  const int year = readNumber(parts[2], 4, 4);
  if (first < 0 || second < 0 || year < 0) return {};
  // With month first, "04/08/2016" is 8 April 2016; with day first it is 4 August 2016.
  const int month = monthFirst_ ? first : second;
  const int day = monthFirst_ ? second : first;
  // QDate(2016, 2, 30) is such an invalid date, so impossible days and months reach the caller as
  // isValid() == false.
  return QDate(year, month, day);  // invalid for an impossible date
}

}  // namespace velmor::data
