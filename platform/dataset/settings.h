#pragma once
// The database client's settings, one set per program: the date format that the
// client reads and writes date texts in, and the program's short date format that
// follows it. The date editors, the grid, the status bar, the date-time stamps and the
// date texts in filter expressions all read this one setting.
#include <QChar>
#include <QDate>
#include <QObject>
#include <QString>

#include "table/table.h"

namespace velmor::data {

class ClientSettings : public QObject {
  Q_OBJECT

 public:
  // The program's one instance. It starts with the date format "MM/dd/ccyy".
  static ClientSettings& instance();

  // The client's date format: "MM/dd/ccyy" (month first) or "dd/MM/ccyy" (day first);
  // "ccyy" is the four-digit year.
  QString dateFormat() const;
  // Accepts exactly "MM/dd/ccyy" or "dd/MM/ccyy" (letter case of the letters ignored);
  // anything else raises velmor::DatabaseError and keeps the old format. The program's
  // short date format follows at once; dateFormatChanged() is emitted on a change.
  void setDateFormat(const QString& format);

  // The program's short date format as a QDate pattern: "MM/dd/yyyy" or "dd/MM/yyyy".
  QString shortDateFormat() const;
  QChar dateSeparator() const;  // "/"
  bool monthFirst() const;
  // How the engine reads date texts in filter expressions.
  table::DateOrder dateOrder() const;

  // A date in the short date format ("04/08/2016"); "" for an invalid date.
  QString formatDate(const QDate& date) const;
  // Reads a date text in the short date format: three numbers separated by "/", day
  // and month of one or two digits, a four-digit year, in the format's order. Surrounding
  // blanks are ignored. An invalid QDate when the text is no such date.
  QDate parseDate(const QString& text) const;

 signals:
  void dateFormatChanged();

 private:
  ClientSettings() = default;
  bool monthFirst_ = true;
};

}  // namespace velmor::data
