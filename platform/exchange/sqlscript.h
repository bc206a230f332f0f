#pragma once
// An SQL script that creates a table for the columns and inserts the records into it,
// in one transaction, loadable into an empty SQLite or PostgreSQL database.
#include <QByteArray>
#include <QString>

#include "exchange/dataformats.h"
#include "exchange/sheet.h"

namespace velmor::exchange {

// Identifiers are double-quoted and values single-quoted (quotes inside doubled), so
// no value can change what a statement does. Text columns are VARCHAR of their width
// (memos TEXT), integers INTEGER written bare, booleans BOOLEAN written TRUE or FALSE,
// dates DATE and times TIME written as ISO 8601 texts; a null cell is NULL. A CR LF in a
// text is written as 'a\r' || '\nb', so that no line ends in CR. UTF-8.
QByteArray writeSqlScript(const Sheet& sheet, const DataFormats& formats, const QString& tableName);

}  // namespace velmor::exchange
