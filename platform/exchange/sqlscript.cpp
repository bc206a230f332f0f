#include "exchange/sqlscript.h"

namespace velmor::exchange {

namespace {

QString quoted(const QString& text, QChar quote) {
  QString doubled = text;
  doubled.replace(quote, QString(2, quote));
  return quote + doubled + quote;
}

}  // namespace

QByteArray writeSqlScript(const Sheet& sheet, const DataFormats& formats, const QString& tableName) {
  QStringList names;
  for (const Column& c : sheet.columns) names << quoted(c.name, '"');
  const QString head = "INSERT INTO " + quoted(tableName, '"') + " (" + names.join(", ") + ") VALUES (";
  QString script;
  for (const Row& row : sheet.rows) {
    QStringList values;
    for (size_t c = 0; c < sheet.columns.size(); ++c) {
      const Column& column = sheet.columns[c];
      if (row[c].isNull())
        values << "NULL";
      else if (column.kind == ColumnKind::Integer)
        values << QString::number(row[c].toLongLong());
      else
        values << quoted(formats.format(row[c], column.kind), '\'');
    }
    script += head + values.join(", ") + ");\n";
  }
  return script.toUtf8();
}

}  // namespace velmor::exchange
