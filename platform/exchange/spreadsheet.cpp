/*
 * Writes a sheet to an XLSX file through libxlsxwriter: a workbook is opened on the path, one
 * worksheet gets the column names in row 0 and one record per row below. A workbook that cannot be
 * created, or a close that fails, becomes a FileWriteError naming the path.
 */
#include "exchange/spreadsheet.h"

#include <xlsxwriter.h>

namespace velmor::exchange {

namespace {

void check(lxw_error error, const QString& path) {
  if (error != LXW_NO_ERROR)
    throw FileWriteError(QStringLiteral("Cannot write %1: %2").arg(path, lxw_strerror(error)).toStdString());
}

}  // namespace

void writeXlsx(const QString& path, const Sheet& sheet, const DataFormats& formats,
               const QString& sheetName) {
  const QByteArray file = path.toUtf8();
  lxw_workbook* book = workbook_new(file.constData());
  if (!book) throw FileWriteError(QStringLiteral("Cannot write %1").arg(path).toStdString());
  // Worksheet names are cut to 31 characters, the most Excel allows.
  const QByteArray name = sheetName.left(31).toUtf8();
  lxw_worksheet* ws = workbook_add_worksheet(book, name.constData());
  for (size_t c = 0; c < sheet.columns.size(); ++c)
    worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), sheet.columns[c].name.toUtf8().constData(), nullptr);
  lxw_row_t r = 1;
  for (const Row& row : sheet.rows) {
    for (size_t c = 0; c < sheet.columns.size(); ++c) {
      // Each row must hold a cell for every column; a null cell, or a text that formats to empty,
      // leaves the worksheet cell blank.
      const QVariant& cell = row[c];
      if (cell.isNull()) continue;
      const auto col = static_cast<lxw_col_t>(c);
      switch (sheet.columns[c].kind) {
        case ColumnKind::Integer:
          worksheet_write_number(ws, r, col, cell.toDouble(), nullptr);
          break;
        case ColumnKind::Boolean:
          worksheet_write_boolean(ws, r, col, cell.toBool() ? 1 : 0, nullptr);
          break;
        default: {
          const QByteArray text = formats.format(cell, sheet.columns[c].kind).toUtf8();
          if (!text.isEmpty()) worksheet_write_string(ws, r, col, text.constData(), nullptr);
        }
      }
    }
    ++r;
  }
  // The file is assembled and written by workbook_close, so its error is the one that tells
  // whether the export succeeded.
  check(workbook_close(book), path);
}

}  // namespace velmor::exchange
