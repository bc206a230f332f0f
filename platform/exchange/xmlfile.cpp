/*
 * Converts a Sheet to and from XML records. writeXml walks rows and columns and formats each value
 * through DataFormats into an element named after its column. readXml makes one pass with
 * QXmlStreamReader, tracking element depth to collect the third-level cells of each record. It
 * then lays every record out in the order in which columns were first met.
 */
#include "exchange/xmlfile.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace velmor::exchange {

namespace {

// A name that fails the pattern gets a one-based name from its position, so index 2 named "Total
// cost" becomes "Column3".
QString elementName(const QString& column, size_t number) {
  static const QRegularExpression xmlName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
  return xmlName.match(column).hasMatch() ? column : QStringLiteral("Column%1").arg(number + 1);
}

// A parser turns a carriage return written as it is (with the line feed after it) into a
// line feed alone; written as a character reference it reaches the reader unchanged.
void writeCell(QXmlStreamWriter& xml, const QString& name, const QString& text) {
  if (!text.contains('\r')) {
    xml.writeTextElement(name, text);
    return;
  }
  xml.writeStartElement(name);
  // Splitting "a\rb\r" gives "a", "b" and "": each boundary writes one reference, so the trailing
  // carriage return is kept and the empty piece adds nothing.
  const QStringList pieces = text.split('\r');
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    if (i > 0) xml.writeEntityReference(QStringLiteral("#13"));
    if (!pieces[i].isEmpty()) xml.writeCharacters(pieces[i]);
  }
  xml.writeEndElement();
}

}  // namespace

QByteArray writeXml(const Sheet& sheet, const DataFormats& formats, const XmlTags& tags) {
  QByteArray out;
  QXmlStreamWriter xml(&out);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement(tags.records);
  for (const Row& row : sheet.rows) {
    xml.writeStartElement(tags.record);
    for (size_t c = 0; c < sheet.columns.size(); ++c) {
      const Column& column = sheet.columns[c];
      writeCell(xml, elementName(column.name, c), formats.format(row[c], column.kind));
    }
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndDocument();
  return out;
}

SourceRecords readXml(const QByteArray& bytes, const XmlTags& tags) {
  QXmlStreamReader xml(bytes);
  SourceRecords result;
  int depth = 0;
  QString cellName;
  QString cellText;
  auto columnOf = [&](const QString& name) {
    qsizetype at = result.columnNames.indexOf(name);
    if (at < 0) {
      result.columnNames << name;
      at = result.columnNames.size() - 1;
    }
    return at;
  };
  // Cells per record as (column index, text) pairs; rows can be laid out only after the whole file
  // is read, since a later record may add a column.
  std::vector<std::vector<std::pair<qsizetype, QString>>> cells;
  bool inRecord = false;  // within a record or row element (other elements are skipped)
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      ++depth;
      const QString name = xml.name().toString();
      if (depth == 1 && name != tags.records)
        throw ExchangeError(QStringLiteral("The XML file's root is <%1>, not <%2>")
                                .arg(name, tags.records).toStdString());
      if (depth == 2) {
        // Every depth-2 element resets inRecord, so cells under any other sibling are skipped
        // until the next record or row starts.
        inRecord = name == tags.record || name == tags.row;
        if (inRecord) cells.emplace_back();
      }
      if (depth == 3 && inRecord) {
        cellName = name;
        cellText.clear();
      }
    } else if (xml.isCharacters() && depth == 3 && inRecord) {
      cellText += xml.text();
    } else if (xml.isEndElement()) {
      // A cell is stored at its end tag; if a record repeats a column, the later pair overwrites
      // the earlier one when laid out.
      if (depth == 3 && inRecord) cells.back().emplace_back(columnOf(cellName), cellText);
      --depth;
    }
  }
  if (xml.hasError())
    throw ExchangeError(QStringLiteral("The file is not well-formed XML (line %1, column %2): %3")
                            .arg(xml.lineNumber()).arg(xml.columnNumber()).arg(xml.errorString())
                            .toStdString());
  for (const auto& record : cells) {
    QStringList texts;
    // Every record gets a slot for every column; columns it lacks stay as empty strings.
    for (qsizetype i = 0; i < result.columnNames.size(); ++i) texts << QString();
    for (const auto& [column, text] : record) texts[column] = text;
    result.records.push_back(texts);
  }
  return result;
}

}  // namespace velmor::exchange
