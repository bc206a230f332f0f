#pragma once
// An HTML page with the records as one table, the column names as its heading row.
#include <QByteArray>
#include <QString>

#include "exchange/dataformats.h"
#include "exchange/sheet.h"

namespace velmor::exchange {

// UTF-8; every value is escaped, memo line breaks become <br>.
QByteArray writeHtml(const Sheet& sheet, const DataFormats& formats, const QString& title);

}  // namespace velmor::exchange
