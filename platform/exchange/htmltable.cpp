/*
 * Builds an HTML page from a Sheet. A heading row holds the column names, there is one table row
 * per record, and each cell holds the value formatted for its column's kind and HTML-escaped.
 */
#include "exchange/htmltable.h"

namespace velmor::exchange {

namespace {

// Escaping comes first so the inserted <br> tags stay markup. CR LF is replaced before a bare LF,
// so "a\r\nb" becomes "a<br>b" rather than leaving a stray CR.
QString cellHtml(const QString& text) {
  QString escaped = text.toHtmlEscaped();
  escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>")).replace('\n', QStringLiteral("<br>"));
  return escaped;
}

}  // namespace

QByteArray writeHtml(const Sheet& sheet, const DataFormats& formats, const QString& title) {
  QString html = QStringLiteral(
                     "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                     "</head>\n<body>\n<table border=\"1\">\n<thead>\n<tr>")
                     .arg(title.toHtmlEscaped());
  for (const Column& c : sheet.columns) html += "<th>" + c.name.toHtmlEscaped() + "</th>";
  html += "</tr>\n</thead>\n<tbody>\n";
  for (const Row& row : sheet.rows) {
    html += "<tr>";
    for (size_t c = 0; c < sheet.columns.size(); ++c)
      html += "<td>" + cellHtml(formats.format(row[c], sheet.columns[c].kind)) + "</td>";
    html += "</tr>\n";
  }
  html += "</tbody>\n</table>\n</body>\n</html>\n";
  // The bytes are UTF-8 to match the page's meta charset.
  return html.toUtf8();
}

}  // namespace velmor::exchange
