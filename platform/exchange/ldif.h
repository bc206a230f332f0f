#pragma once
// An LDIF file of directory entries, one per record, that a directory server loads
// under a parent entry it already holds.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include "exchange/dataformats.h"
#include "exchange/sheet.h"

namespace velmor::exchange {

struct LdifLayout {
  QString baseDn;  // the entries' parent ("ou=Callers,dc=example,dc=com"); "" for none
  QStringList objectClasses = {"top", "person", "organizationalPerson", "inetOrgPerson"};
  int nameColumn = 0;  // its value is each entry's cn and sn
  // Column name (letter case ignored) -> the attribute its values are written as. Several
  // columns may share an attribute. Columns not listed are left out; an empty map writes
  // every column under its own name.
  QMap<QString, QString> attributes;
};

// Each entry: "dn: cn=<name>+uid=<n>,<base>" (n counts the entries from 1, so that names
// that repeat still give distinct names; a blank name gives "uid=<n>,<base>" and n as
// its cn and sn), its object classes, cn, sn and uid, then one line per non-empty value,
// a value that repeats one of its attribute (letter case and blanks aside) left out,
// then an empty line. Values that LDIF cannot carry plainly (leading blank, colon or
// '<', trailing blank, line breaks, non-ASCII) are written base64-encoded after "::".
// Characters of a name that have a meaning in a distinguished name are escaped. No
// "version:" line: the directory's own loader refuses one.
QByteArray writeLdif(const Sheet& sheet, const DataFormats& formats, const LdifLayout& layout);

}  // namespace velmor::exchange
