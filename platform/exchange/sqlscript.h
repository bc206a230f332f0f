#pragma once
// An SQL script that inserts the records into a table: one INSERT statement per record.
#include <QByteArray>
#include <QString>

#include "exchange/dataformats.h"
#include "exchange/sheet.h"

namespace velmor::exchange {

// Identifiers are double-quoted and values single-quoted (quotes inside doubled), so
// no value can change what a statement does; integers are written bare and a null
// cell as NULL. UTF-8.
QByteArray writeSqlScript(const Sheet& sheet, const DataFormats& formats, const QString& tableName);

}  // namespace velmor::exchange
