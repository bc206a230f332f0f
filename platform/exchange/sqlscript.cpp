#include "exchange/sqlscript.h"

#include <QDate>
#include <QTime>

namespace velmor::exchange {

namespace {

QString quoted(const QString& text, QChar quote) {
  QString doubled = text;
  doubled.replace(quote, QString(2, quote));
  return quote + doubled + quote;
}

// Types that SQLite and PostgreSQL both take.
QString sqlType(const Column& column) {
  switch (column.kind) {
    case ColumnKind::Text: return column.width > 0 ? QStringLiteral("VARCHAR(%1)").arg(column.width) : "TEXT";
    case ColumnKind::Memo: return "TEXT";
    case ColumnKind::Integer: return "INTEGER";
    case ColumnKind::Boolean: return "BOOLEAN";
    case ColumnKind::Date: return "DATE";
    case ColumnKind::Time: return "TIME";
  }
  return "TEXT";
}

// A text in single quotes. A CR LF inside it is split between two literals joined by
// "||", so that no line of the script ends in CR: loaders that read a script line by
// line (the sqlite3 shell) drop such a CR as a Windows line end.
QString textLiteral(const QString& text) {
  QString literal = quoted(text, '\'');
  literal.replace(QStringLiteral("\r\n"), QStringLiteral("\r' || '\n"));
  return literal;
}

// Booleans, dates and times as SQL writes them, whatever the file formats say.
QString sqlValue(const QVariant& cell, const Column& column, const DataFormats& formats) {
  if (cell.isNull()) return "NULL";
  switch (column.kind) {
    case ColumnKind::Integer: return QString::number(cell.toLongLong());
    case ColumnKind::Boolean: return cell.toBool() ? "TRUE" : "FALSE";
    case ColumnKind::Date: return quoted(cell.toDate().toString(Qt::ISODate), '\'');
    case ColumnKind::Time: return quoted(cell.toTime().toString(Qt::ISODate), '\'');
    case ColumnKind::Text:
    case ColumnKind::Memo: break;
  }
  return textLiteral(formats.format(cell, column.kind));
}

}  // namespace

QByteArray writeSqlScript(const Sheet& sheet, const DataFormats& formats, const QString& tableName) {
  QStringList names, definitions;
  for (const Column& c : sheet.columns) {
    names << quoted(c.name, '"');
    definitions << "  " + quoted(c.name, '"') + " " + sqlType(c);
  }
  const QString table = quoted(tableName, '"');
  QString script = "CREATE TABLE " + table + " (\n" + definitions.join(",\n") + "\n);\nBEGIN;\n";
  const QString head = "INSERT INTO " + table + " (" + names.join(", ") + ") VALUES (";
  for (const Row& row : sheet.rows) {
    QStringList values;
    for (size_t c = 0; c < sheet.columns.size(); ++c) values << sqlValue(row[c], sheet.columns[c], formats);
    script += head + values.join(", ") + ");\n";
  }
  script += "COMMIT;\n";
  return script.toUtf8();
}

}  // namespace velmor::exchange
