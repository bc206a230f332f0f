/*
 * Converts cell values to and from their text in exchanged files, following the separators, orders
 * and words held in a DataFormats value. format() writes a value by its column kind, and parse()
 * reads such text back, throwing the ExchangeError that notA() builds, quoting the original text,
 * when it does not convert. A null cell formats as "", and an empty or all-blank text parses as a
 * null cell, except that a text or memo value of blanks stays text.
 */
#include "exchange/dataformats.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace velmor::exchange {

namespace {

// Pads to two digits: 7 gives "07", 12 stays "12".
QString twoDigits(int n) { return QString::number(n).rightJustified(2, '0'); }

ExchangeError notA(const QString& what, const QString& text) {
  return ExchangeError(QStringLiteral("'%1' is not a valid %2").arg(text, what).toStdString());
}

}  // namespace

QString DataFormats::format(const QVariant& cell, ColumnKind kind) const {
  if (cell.isNull()) return {};
  switch (kind) {
    case ColumnKind::Boolean:
      return cell.toBool() ? trueText : falseText;
    case ColumnKind::Integer:
      return QString::number(cell.toLongLong());
    case ColumnKind::Date: {
      const QDate d = cell.toDate();
      if (!d.isValid()) return {};
      // Example with the defaults: day 7 of month 3 is written "3/7/" before the year; with
      // leadingZerosInDate it becomes "03/07/".
      const QString day = leadingZerosInDate ? twoDigits(d.day()) : QString::number(d.day());
      const QString month = leadingZerosInDate ? twoDigits(d.month()) : QString::number(d.month());
      // A two-digit year keeps only the last two digits, so a year ending in 05 is written "05".
      const QString year = fourDigitYear ? QString::number(d.year()).rightJustified(4, '0')
                                         : twoDigits(d.year() % 100);
      return (monthFirst ? month + dateSeparator + day : day + dateSeparator + month) +
             dateSeparator + year;
    }
    case ColumnKind::Time: {
      const QTime t = cell.toTime();
      if (!t.isValid()) return {};
      return twoDigits(t.hour()) + timeSeparator + twoDigits(t.minute()) + timeSeparator +
             twoDigits(t.second());
    }
    case ColumnKind::Text:
    case ColumnKind::Memo:
      break;
  }
  return cell.toString();
}

QVariant DataFormats::parse(const QString& text, ColumnKind kind) const {
  // Text and memo values are not trimmed, so surrounding blanks survive the round trip.
  if (kind == ColumnKind::Text || kind == ColumnKind::Memo) return text.isEmpty() ? QVariant() : QVariant(text);
  const QString t = text.trimmed();
  if (t.isEmpty()) return {};
  switch (kind) {
    case ColumnKind::Boolean:
      if (t.compare(trueText, Qt::CaseInsensitive) == 0) return true;
      if (t.compare(falseText, Qt::CaseInsensitive) == 0) return false;
      throw notA("boolean value", text);
    case ColumnKind::Integer: {
      QString digits = t;
      // Every separator is removed wherever it stands: "1,234" gives 1234.
      if (!thousandSeparator.isNull()) digits.remove(thousandSeparator);
      bool ok = false;
      const int n = digits.toInt(&ok);
      if (!ok) throw notA("integer value", text);
      return n;
    }
    case ColumnKind::Date: {
      const QStringList parts = t.split(dateSeparator);
      if (parts.size() == 3) {
        bool ok1 = false, ok2 = false, ok3 = false;
        const int first = parts[0].toInt(&ok1), second = parts[1].toInt(&ok2);
        int year = parts[2].toInt(&ok3);
        // A year of one or two digits is placed by a pivot: "49" gives 2049, "50" gives 1950, "5"
        // gives 2005.
        if (ok3 && parts[2].size() <= 2) year += year < 50 ? 2000 : 1900;
        // QDate rejects impossible values, so month 13 or day 32 ends in the exception below.
        const QDate d = monthFirst ? QDate(year, first, second) : QDate(year, second, first);
        if (ok1 && ok2 && ok3 && d.isValid()) return d;
      }
      throw notA("date", text);
    }
    case ColumnKind::Time: {
      const QStringList parts = t.split(timeSeparator);
      // Seconds are optional and default to 0: "8:05" gives 08:05:00.
      if (parts.size() == 2 || parts.size() == 3) {
        bool ok1 = false, ok2 = false, ok3 = true;
        const int h = parts[0].toInt(&ok1), m = parts[1].toInt(&ok2);
        const int s = parts.size() == 3 ? parts[2].toInt(&ok3) : 0;
        const QTime time(h, m, s);
        if (ok1 && ok2 && ok3 && time.isValid()) return time;
      }
      throw notA("time", text);
    }
    case ColumnKind::Text:
    case ColumnKind::Memo:
      break;
  }
  return text;
}

}  // namespace velmor::exchange
