#pragma once
// The shape that every file format reads and writes: named, typed columns and rows of
// values. The formats know nothing of tables; tableexchange.h moves rows between a
// table component and a sheet.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "core/errors.h"

namespace velmor::exchange {

enum class ColumnKind { Text, Memo, Integer, Boolean, Date, Time };

struct Column {
  QString name;
  ColumnKind kind = ColumnKind::Text;
  int width = 0;  // characters a text column holds; 0 when it has no fixed width
};

// A cell holds a QString, an int, a bool, a QDate, a QTime, or nothing (a null QVariant).
using Row = std::vector<QVariant>;

struct Sheet {
  std::vector<Column> columns;
  std::vector<Row> rows;
};

// What a reader gives: the source's column names and each record's texts as found.
struct SourceRecords {
  QStringList columnNames;
  std::vector<QStringList> records;
};

// A file that a format cannot read or write; the text says what and where.
class ExchangeError : public velmor::Error {
  using Error::Error;
};

}  // namespace velmor::exchange
