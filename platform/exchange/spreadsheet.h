#pragma once
// An XLSX workbook of one worksheet: the column names in the first row, then one row
// per record; integers as numbers, booleans as booleans, the rest as text in the data
// formats.
#include <QString>

#include "exchange/dataformats.h"
#include "exchange/sheet.h"

namespace velmor::exchange {

// Replaces an existing file. Raises velmor::FileWriteError when it cannot be written.
void writeXlsx(const QString& path, const Sheet& sheet, const DataFormats& formats,
               const QString& sheetName);

}  // namespace velmor::exchange
