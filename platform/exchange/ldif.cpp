#include "exchange/ldif.h"

namespace velmor::exchange {

namespace {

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

}  // namespace

QByteArray writeLdif(const Sheet& sheet, const DataFormats& formats, int nameColumn) {
  QString out = "version: 1\n\n";
  for (const Row& row : sheet.rows) {
    const auto n = static_cast<size_t>(nameColumn);
    out += attributeLine("dn", "cn=" + escapedName(formats.format(row[n], sheet.columns[n].kind)));
    for (size_t c = 0; c < sheet.columns.size(); ++c) {
      const QString value = formats.format(row[c], sheet.columns[c].kind);
      if (!value.isEmpty()) out += attributeLine(sheet.columns[c].name, value);
    }
    out += "\n";
  }
  return out.toUtf8();
}

}  // namespace velmor::exchange
