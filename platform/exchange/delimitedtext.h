#pragma once
// Text files of records: delimited (a separator between fields, an optional qualifier
// around text values) or, for writing, fixed width (every field padded to its column's
// width).
#include <QByteArray>
#include <QChar>
#include <QString>

#include "exchange/charset.h"
#include "exchange/dataformats.h"
#include "exchange/sheet.h"

namespace velmor::exchange {

struct TextOptions {
  QChar separator = '\t';
  QChar qualifier;                   // null: none
  QString recordSeparator = "\r\n";
  Charset charset = Charset::Ansi;
  bool keepBlanks = true;            // false: leading and trailing blanks are cut off
  bool titleLine = false;            // the first line holds the column names
  bool fixedWidth = false;           // writing only
};

// Text values are put in the qualifier when there is one (a qualifier inside a value
// is doubled); numbers, booleans, dates and times never are. Without a qualifier a
// value is written as it is, except one that holds the separator or a line break
// (written bare it would split its record) or a double quote (which a quote-aware
// reader would take for a qualifier): it goes in double quotes, inner ones doubled.
QByteArray writeText(const Sheet& sheet, const TextOptions& options, const DataFormats& formats);

// The values that writeText cannot write whole in the chosen character set (their
// missing characters become '?'): how many, and the first one's record (from 1) and
// column.
struct UnwritableValues {
  int count = 0;
  int firstRecord = 0;
  QString firstColumn;
};
UnwritableValues unwritableValues(const Sheet& sheet, const TextOptions& options, const DataFormats& formats);

// Reads delimited text. Records end in the chosen separator; with CR LF or LF chosen,
// the other of the two ends a record too. Without a title line the columns are named "Field1",
// "Field2", ... A qualified value may hold separators and line breaks. Raises
// ExchangeError for bytes that are not text.
SourceRecords readDelimitedText(const QByteArray& bytes, const TextOptions& options);

}  // namespace velmor::exchange
