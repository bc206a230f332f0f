#include "exchange/tableexchange.h"

#include <QDate>
#include <QTime>

#include "dataset/viewreader.h"

namespace velmor::exchange {

namespace {

QVariant cellOf(const table::Value& value) {
  using namespace table;
  return std::visit(
      [](const auto& v) -> QVariant {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<T, std::string>) {
          return QString::fromStdString(v);
        } else if constexpr (std::is_same_v<T, int32_t>) {
          return v;
        } else if constexpr (std::is_same_v<T, bool>) {
          return v;
        } else if constexpr (std::is_same_v<T, Date>) {
          int y = 0, m = 0, d = 0;
          ymdFromDate(v, y, m, d);
          return QDate(y, m, d);
        } else {
          return QTime::fromMSecsSinceStartOfDay(v.msecs);
        }
      },
      value.storage());
}

void setCell(data::Field field, const QVariant& cell, ColumnKind kind) {
  if (cell.isNull()) {
    field.clear();
    return;
  }
  switch (kind) {
    case ColumnKind::Integer: field.setAsInteger(cell.toInt()); break;
    case ColumnKind::Boolean: field.setAsBoolean(cell.toBool()); break;
    case ColumnKind::Date: field.setAsDate(cell.toDate()); break;
    case ColumnKind::Time: field.setAsTime(cell.toTime()); break;
    case ColumnKind::Text:
    case ColumnKind::Memo: field.setAsString(cell.toString()); break;
  }
}

}  // namespace

ColumnKind kindOf(table::FieldType type) {
  switch (type) {
    case table::FieldType::Integer:
    case table::FieldType::AutoInc: return ColumnKind::Integer;
    case table::FieldType::Logical: return ColumnKind::Boolean;
    case table::FieldType::Date: return ColumnKind::Date;
    case table::FieldType::Time: return ColumnKind::Time;
    case table::FieldType::Memo: return ColumnKind::Memo;
    case table::FieldType::Character: break;
  }
  return ColumnKind::Text;
}

std::vector<Column> columnsOf(data::TableComponent& table) {
  std::vector<Column> columns;
  for (int i = 0; i < table.fieldCount(); ++i) {
    const data::Field f = table.field(i);
    columns.push_back({f.name(), kindOf(f.type()), f.size()});
  }
  return columns;
}

Sheet sheetFromTable(data::TableComponent& table) {
  Sheet sheet;
  sheet.columns = columnsOf(table);
  auto reader = table.createViewReader();
  for (bool more = reader->first(); more; more = reader->next()) {
    Row row;
    for (size_t c = 0; c < sheet.columns.size(); ++c) row.push_back(cellOf(reader->value(static_cast<int>(c))));
    sheet.rows.push_back(std::move(row));
  }
  return sheet;
}

namespace {

// Records held before they are written in one post: big enough that the syncs of a post
// cost little per record, small enough that a failing post is cheap to redo one by one.
constexpr int kRecordsPerPost = 500;

// Starts a new row (its new-row defaults run) and sets the mapped values. A value that
// is empty in the source leaves the field as the new row has it. Raises velmor::Error,
// with `fieldName` naming the field that failed (empty when none did).
// `cuts` (may be null) gets the record number and field name of each text that its
// field cannot keep whole.
void fillNewRow(data::TableComponent& table, const QStringList& texts, const std::vector<Column>& columns,
                const std::vector<FieldMapping>& mapping, const DataFormats& formats, QString& fieldName,
                int record = 0, std::vector<ImportFailure>* cuts = nullptr) {
  table.append();
  for (const FieldMapping& m : mapping) {
    const Column& column = columns[static_cast<size_t>(m.field)];
    fieldName = column.name;
    const QString text = m.sourceColumn < texts.size() ? texts[m.sourceColumn] : QString();
    const QVariant cell = formats.parse(text, column.kind);
    if (cuts && column.kind == ColumnKind::Text && !table.field(m.field).holds(cell.toString()))
      cuts->push_back({record, column.name});
    if (!cell.isNull()) setCell(table.field(m.field), cell, column.kind);
  }
  fieldName.clear();
}

ImportFailure failureOf(const velmor::Error& e, size_t record, const QString& fieldName) {
  QString reason = QString::fromStdString(e.text());
  if (!fieldName.isEmpty()) reason += QStringLiteral(" (field %1)").arg(fieldName);
  return ImportFailure{static_cast<int>(record) + 1, reason};
}

void dropNewRow(data::TableComponent& table) {
  if (table.state() == data::TableComponent::State::Insert) table.cancel();
}

// Posts records [from, to) one at a time, to find the one a post of them all refused.
ImportResult postOneByOne(data::TableComponent& table, const SourceRecords& source, size_t from, size_t to,
                          const std::vector<Column>& columns, const std::vector<FieldMapping>& mapping,
                          const DataFormats& formats) {
  ImportResult result;
  for (size_t r = from; r < to; ++r) {
    QString fieldName;
    try {
      fillNewRow(table, source.records[r], columns, mapping, formats, fieldName);
      table.post();
    } catch (const velmor::Error& e) {
      dropNewRow(table);
      result.failure = failureOf(e, r, fieldName);
      return result;
    }
    ++result.imported;
  }
  return result;
}

// The import itself: the records are held and written some hundreds to a post. The
// batch is begun and ended in run() alone; a post that fails is made again one record
// at a time once the batch has ended, so that the records before the failing one are
// kept and the failing one is named. `cuts` gets the over-long texts of every record
// filled.
class BatchedImport {
 public:
  BatchedImport(data::TableComponent& table, const SourceRecords& source, const std::vector<FieldMapping>& mapping,
                const DataFormats& formats, const std::function<bool(int)>& progress,
                std::vector<ImportFailure>& cuts)
      : table_(table), source_(source), mapping_(mapping), formats_(formats), progress_(progress), cuts_(cuts),
        columns_(columnsOf(table)) {}

  ImportResult run() {
    table_.beginAppendBatch();
    appendHeld();
    table_.endAppendBatch();
    if (failedPost_) {
      const ImportResult retried = postOneByOne(table_, source_, heldFrom_, heldTo_, columns_, mapping_, formats_);
      result_.imported += retried.imported;
      result_.failure = retried.failure;
    }
    return result_;
  }

 private:
  // Fills and holds the records in order, writing the held ones whenever a post's worth
  // is reached; stops at the first record that fails, when told to, or at the end.
  void appendHeld() {
    for (size_t r = 0; r < source_.records.size(); ++r) {
      QString fieldName;
      try {
        fillNewRow(table_, source_.records[r], columns_, mapping_, formats_, fieldName, static_cast<int>(r) + 1,
                   &cuts_);
        table_.post();
      } catch (const velmor::Error& e) {
        dropNewRow(table_);
        if (writeHeld()) result_.failure = failureOf(e, r, fieldName);
        return;
      }
      heldTo_ = r + 1;
      if (table_.heldAppends() >= kRecordsPerPost && !writeHeld()) return;
      if (progress_ && !progress_(result_.imported + table_.heldAppends())) {
        result_.cancelled = r + 1 < source_.records.size();
        break;
      }
    }
    writeHeld();
  }

  // Writes the held records [heldFrom_, heldTo_); false when the post failed.
  bool writeHeld() {
    const int held = table_.heldAppends();
    try {
      table_.flushAppends();
    } catch (const velmor::Error&) {
      failedPost_ = true;
      return false;
    }
    result_.imported += held;
    heldFrom_ = heldTo_;
    return true;
  }

  data::TableComponent& table_;
  const SourceRecords& source_;
  const std::vector<FieldMapping>& mapping_;
  const DataFormats& formats_;
  const std::function<bool(int)>& progress_;
  std::vector<ImportFailure>& cuts_;
  const std::vector<Column> columns_;
  ImportResult result_;
  size_t heldFrom_ = 0;  // the first record held and not yet written
  size_t heldTo_ = 0;    // one past the last record held
  bool failedPost_ = false;
};

}  // namespace

ImportResult appendRecords(data::TableComponent& table, const SourceRecords& source,
                           const std::vector<FieldMapping>& mapping, const DataFormats& formats,
                           const std::function<bool(int)>& progress) {
  std::vector<ImportFailure> cuts;
  ImportResult result = BatchedImport(table, source, mapping, formats, progress, cuts).run();
  // Records are stored in order: the first `imported` of them are in the table.
  for (const ImportFailure& cut : cuts) {
    if (cut.record > result.imported) break;
    if (!result.firstCut) result.firstCut = cut;
    ++result.cutValues;
  }
  return result;
}

QString importSummary(const ImportResult& result) {
  QString text;
  if (result.cancelled)
    text = QStringLiteral("Import cancelled: %1 record(s) imported.").arg(result.imported);
  else if (result.failure)
    text = QStringLiteral("Record %1 could not be imported: %2. %3 record(s) before it were imported.")
               .arg(QString::number(result.failure->record), result.failure->reason, QString::number(result.imported));
  else
    text = QStringLiteral("%1 record(s) imported.").arg(result.imported);
  if (result.firstCut)
    text += QStringLiteral(" %1 value(s) were longer than their fields and were cut, the first in record %2, field %3.")
                .arg(QString::number(result.cutValues), QString::number(result.firstCut->record), result.firstCut->reason);
  return text;
}

std::vector<FieldMapping> mappingByName(data::TableComponent& table, const QStringList& sourceColumns) {
  std::vector<FieldMapping> byName;
  std::vector<FieldMapping> byPosition;
  for (int i = 0; i < table.fieldCount(); ++i) {
    const data::Field f = table.field(i);
    if (f.type() == table::FieldType::AutoInc) continue;
    for (qsizetype c = 0; c < sourceColumns.size(); ++c)
      if (sourceColumns[c].trimmed().compare(f.name(), Qt::CaseInsensitive) == 0)
        byName.push_back({i, static_cast<int>(c)});
    if (i < sourceColumns.size()) byPosition.push_back({i, i});
  }
  return byName.empty() ? byPosition : byName;
}

}  // namespace velmor::exchange
