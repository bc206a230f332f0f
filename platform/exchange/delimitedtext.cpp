/*
 * Writes a Sheet as delimited or fixed-width text and reads delimited text back into raw records.
 * writeText formats every cell through DataFormats, builds an optional title line and one line per
 * row, then encodes the whole text in the chosen charset. unwritableValues formats the cells in
 * the same way and finds values that charset cannot hold. readDelimitedText decodes the bytes,
 * then scans them character by character, switching between inside and outside a quoted value and
 * splitting on the field and record separators. Afterwards it names any columns that the title
 * line does not cover.
 */
#include "exchange/delimitedtext.h"

#include <algorithm>

namespace velmor::exchange {

namespace {

bool isTextKind(ColumnKind kind) { return kind == ColumnKind::Text || kind == ColumnKind::Memo; }

// Each qualifier inside the value is doubled: with '"', a"b becomes "a""b".
QString qualified(const QString& value, QChar qualifier) {
  if (qualifier.isNull()) return value;
  QString doubled = value;
  doubled.replace(qualifier, QString(2, qualifier));
  return qualifier + doubled + qualifier;
}

int fixedWidthOf(const Sheet& sheet, size_t column, const DataFormats& formats) {
  const Column& c = sheet.columns[column];
  // Only a text column with a set width keeps it; any other column is as wide as the longest of
  // its name and its formatted values. Example: a column named "Qty" holding 5 and 1200 gets width
  // 4.
  if (c.width > 0 && c.kind == ColumnKind::Text) return c.width;
  int widest = static_cast<int>(c.name.size());
  for (const Row& row : sheet.rows)
    widest = std::max(widest, static_cast<int>(formats.format(row[column], c.kind).size()));
  return widest;
}

bool wouldSplitRecord(const QString& value, const TextOptions& o) {
  return value.contains(o.separator) || value.contains('\r') || value.contains('\n') ||
         (!o.recordSeparator.isEmpty() && value.contains(o.recordSeparator));
}

// A bare value that holds a double quote would lose it to a reader that takes quotes as
// the qualifier, as our own import does by default.
bool needsQuotes(const QString& value, const TextOptions& o) { return wouldSplitRecord(value, o) || value.contains('"'); }

QString delimitedLine(const QStringList& cells, const std::vector<bool>& qualify, const TextOptions& o) {
  QStringList out;
  for (qsizetype i = 0; i < cells.size(); ++i) {
    const QString& cell = cells[i];
    // Non-text columns are never wrapped. A set qualifier wraps every text value, and with no
    // qualifier only values that would break the record or hold a double quote are wrapped, in
    // double quotes.
    if (!qualify[static_cast<size_t>(i)]) out << cell;
    else if (!o.qualifier.isNull()) out << qualified(cell, o.qualifier);
    else out << (needsQuotes(cell, o) ? qualified(cell, '"') : cell);
  }
  return out.join(o.separator);
}

}  // namespace

QByteArray writeText(const Sheet& sheet, const TextOptions& options, const DataFormats& formats) {
  const size_t columns = sheet.columns.size();
  std::vector<int> widths;
  // Widths are worked out once, before any line is built, since each one scans every row of its
  // column.
  if (options.fixedWidth)
    for (size_t c = 0; c < columns; ++c) widths.push_back(fixedWidthOf(sheet, c, formats));

  auto line = [&](const QStringList& cells, const std::vector<bool>& qualify) {
    if (!options.fixedWidth) return delimitedLine(cells, qualify, options);
    QString out;
    for (qsizetype i = 0; i < cells.size(); ++i) {
      // A memo's line breaks would start a new record: they become blanks.
      QString cell = cells[i];
      cell.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace('\n', ' ');
      // With truncation on, leftJustified pads a short value and cuts a long one to exactly the
      // width; this path ignores the separator and qualifier.
      out += cell.leftJustified(widths[static_cast<size_t>(i)], ' ', true);
    }
    return out;
  };

  QString text;
  if (options.titleLine) {
    QStringList names;
    for (const Column& c : sheet.columns) names << c.name;
    // The title line treats every name as text, even the names of non-text columns.
    text += line(names, std::vector<bool>(columns, true)) + options.recordSeparator;
  }
  std::vector<bool> qualify;
  for (const Column& c : sheet.columns) qualify.push_back(isTextKind(c.kind));
  for (const Row& row : sheet.rows) {
    QStringList cells;
    for (size_t c = 0; c < columns; ++c) cells << formats.format(row[c], sheet.columns[c].kind);
    text += line(cells, qualify) + options.recordSeparator;
  }
  return encodeText(text, options.charset);
}

UnwritableValues unwritableValues(const Sheet& sheet, const TextOptions& options, const DataFormats& formats) {
  UnwritableValues result;
  for (size_t r = 0; r < sheet.rows.size(); ++r)
    for (size_t c = 0; c < sheet.columns.size(); ++c) {
      if (representable(formats.format(sheet.rows[r][c], sheet.columns[c].kind), options.charset)) continue;
      // Every unwritable cell is counted, but only the first is located, by a 1-based row number
      // that leaves out the title line.
      if (result.count++ == 0) {
        result.firstRecord = static_cast<int>(r) + 1;
        result.firstColumn = sheet.columns[c].name;
      }
    }
  return result;
}

SourceRecords readDelimitedText(const QByteArray& bytes, const TextOptions& options) {
  // The NUL check comes before decoding, so a binary file is refused rather than read as garbage
  // text.
  if (!looksLikeText(bytes)) throw ExchangeError("The file is not a text file");
  const QString text = decodeText(bytes, options.charset);
  const QChar q = options.qualifier;
  const QString& recordEnd = options.recordSeparator;

  std::vector<QStringList> lines;
  QStringList fields;
  QString field;
  bool inQuotes = false;
  // Any character seen outside quotes sets this, and endRecord clears it, so a file that ends with
  // a record separator adds no empty record at the end.
  bool any = false;  // the current record has begun
  auto endField = [&] {
    // Trimming also applies to a value read from inside quotes, unless keepBlanks is set.
    fields << (options.keepBlanks ? field : field.trimmed());
    field.clear();
  };
  // An empty line holds no record.
  auto endRecord = [&] {
    // A line of separators only, such as ",,", yields several empty fields and is kept.
    if (!(fields.size() == 1 && fields.front().isEmpty())) lines.push_back(fields);
    fields.clear();
    any = false;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (inQuotes) {
      if (c == q) {
        // A doubled qualifier inside a quoted value stands for one literal qualifier.
        if (i + 1 < text.size() && text[i + 1] == q) {
          field += q;
          ++i;
        } else {
          inQuotes = false;
        }
      } else {
        field += c;
      }
      continue;
    }
    any = true;
    // A qualifier opens a quoted value only at the start of a field, after optional blanks, which
    // are dropped; inside a bare value it is kept as an ordinary character.
    if (!q.isNull() && c == q && field.trimmed().isEmpty()) {
      field.clear();
      inQuotes = true;
    } else if (c == options.separator) {
      endField();
    } else if (recordEnd == QLatin1String("\n") && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // A file written with CR LF still splits into its lines, without a CR kept at
      // the end of each record's last value.
      endField();
      endRecord();
      ++i;
    } else if (!recordEnd.isEmpty() && QStringView(text).mid(i).startsWith(recordEnd)) {
      endField();
      endRecord();
      // Skips the rest of a separator longer than one character; the loop's own increment covers
      // the first.
      i += recordEnd.size() - 1;
    } else if (recordEnd == QLatin1String("\r\n") && c == '\n') {
      // A file written with bare line feeds still splits into its lines.
      endField();
      endRecord();
    } else {
      field += c;
    }
  }
  if (inQuotes) throw ExchangeError("The file ends inside a quoted value");
  if (any) {
    endField();
    endRecord();
  }

  SourceRecords result;
  size_t start = 0;
  // The first record becomes the column names only when a title line is expected.
  if (options.titleLine && !lines.empty()) {
    result.columnNames = lines.front();
    start = 1;
  }
  qsizetype widest = result.columnNames.size();
  for (size_t i = start; i < lines.size(); ++i) widest = std::max(widest, lines[i].size());
  // Columns beyond the title get generated names: records of four values under a title of two
  // names add Field3 and Field4.
  for (qsizetype c = result.columnNames.size(); c < widest; ++c)
    result.columnNames << QStringLiteral("Field%1").arg(c + 1);
  // Records are not padded, so a short record keeps fewer values than there are column names.
  for (size_t i = start; i < lines.size(); ++i) result.records.push_back(lines[i]);
  return result;
}

}  // namespace velmor::exchange
