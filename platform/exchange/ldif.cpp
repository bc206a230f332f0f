/*
 * Writes one LDIF entry per record: a dn, the layout's objectClass lines, then cn, sn, uid and the
 * other columns as attributes. Within an entry, empty values and values equal to an earlier one
 * for the same attribute, after case and blank folding, are left out. Values that are not plain
 * text go out base64-encoded.
 */
#include "exchange/ldif.h"

namespace velmor::exchange {

namespace {

// A value must be base64-encoded if it starts with a space, ':' or '<', ends with a space, or
// holds NUL, CR, LF or any byte above 127, which covers all non-ASCII text.
bool isSafe(const QByteArray& utf8) {
  if (utf8.isEmpty()) return true;
  const char first = utf8.front();
  if (first == ' ' || first == ':' || first == '<' || utf8.back() == ' ') return false;
  for (char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (u == 0 || u == '\r' || u == '\n' || u > 127) return false;
  }
  return true;
}

QString attributeLine(const QString& attribute, const QString& value) {
  const QByteArray utf8 = value.toUtf8();
  if (isSafe(utf8)) return attribute + ": " + value + "\n";
  // The "::" marks a base64 value of the UTF-8 bytes, so "Zoë" goes out encoded.
  return attribute + ":: " + QString::fromLatin1(utf8.toBase64()) + "\n";
}

// RFC 4514: these characters are escaped with a backslash inside a name's value.
QString escapedName(const QString& value) {
  QString out;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    const bool special = QStringLiteral(",+\"\\<>;=").contains(c) || (i == 0 && (c == ' ' || c == '#')) ||
                         (i == value.size() - 1 && c == ' ');
    if (special) out += '\\';
    out += c;
  }
  return out;
}

// How a directory compares text values: without regard to case or repeated blanks.
QString folded(const QString& value) { return value.simplified().toCaseFolded(); }

QString attributeOf(const LdifLayout& layout, const QString& column) {
  // With no attribute map, each column name is used as it stands. Otherwise names match without
  // regard to case, and an unmatched column returns empty and is skipped.
  if (layout.attributes.isEmpty()) return column;
  for (auto it = layout.attributes.begin(); it != layout.attributes.end(); ++it)
    if (it.key().compare(column, Qt::CaseInsensitive) == 0) return it.value();
  return {};
}

QString entryName(const QString& name, int number, const QString& baseDn) {
  const QString uid = "uid=" + QString::number(number);
  // For example, name "Smith, J", number 3 and base "o=x" give "cn=Smith\, J+uid=3,o=x", while a
  // blank name gives "uid=3,o=x". The record number keeps entry names distinct.
  const QString rdn = name.trimmed().isEmpty() ? uid : "cn=" + escapedName(name) + "+" + uid;
  return baseDn.isEmpty() ? rdn : rdn + "," + baseDn;
}

}  // namespace

QByteArray writeLdif(const Sheet& sheet, const DataFormats& formats, const LdifLayout& layout) {
  QString out;
  int number = 0;
  for (const Row& row : sheet.rows) {
    ++number;
    const auto n = static_cast<size_t>(layout.nameColumn);
    const QString name = formats.format(row[n], sheet.columns[n].kind);
    // A blank name falls back to the record number, so cn and sn are never empty.
    const QString cn = name.trimmed().isEmpty() ? QString::number(number) : name;
    out += attributeLine("dn", entryName(name, number, layout.baseDn));
    for (const QString& objectClass : layout.objectClasses) out += attributeLine("objectClass", objectClass);
    // This map is rebuilt for each entry, so duplicates are dropped only within one entry.
    QMap<QString, QStringList> written;  // attribute (folded) -> values (folded)
    auto add = [&](const QString& attribute, const QString& value) {
      QStringList& values = written[attribute.toCaseFolded()];
      if (value.isEmpty() || values.contains(folded(value))) return;
      values << folded(value);
      out += attributeLine(attribute, value);
    };
    add("cn", cn);
    add("sn", cn);
    add("uid", QString::number(number));
    for (size_t c = 0; c < sheet.columns.size(); ++c) {
      // The name column is skipped because it already went into the dn, cn and sn.
      if (c == n) continue;
      const QString attribute = attributeOf(layout, sheet.columns[c].name);
      if (!attribute.isEmpty()) add(attribute, formats.format(row[c], sheet.columns[c].kind));
    }
    out += "\n";
  }
  return out.toUtf8();
}

}  // namespace velmor::exchange
