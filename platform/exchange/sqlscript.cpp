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
  return quoted(formats.format(cell, column.kind), '\'');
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
