#pragma once
// An LDIF file: one directory entry per record, named by the value of one column.
#include <QByteArray>
#include <QString>

#include "exchange/dataformats.h"
#include "exchange/sheet.h"

namespace velmor::exchange {

// Each entry: "dn: cn=<value of nameColumn>", then one "<column>: <value>" line per
// non-empty value, then an empty line. Values that LDIF cannot carry plainly
// (leading blank, colon or '<', trailing blank, line breaks, non-ASCII) are written
// base64-encoded after "::". Characters of a name that have a meaning in a
// distinguished name are escaped.
QByteArray writeLdif(const Sheet& sheet, const DataFormats& formats, int nameColumn);

}  // namespace velmor::exchange
