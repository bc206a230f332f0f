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

ImportResult appendRecords(data::TableComponent& table, const SourceRecords& source,
                           const std::vector<FieldMapping>& mapping, const DataFormats& formats,
                           const std::function<void(int)>& progress) {
  ImportResult result;
  const std::vector<Column> columns = columnsOf(table);
  for (size_t r = 0; r < source.records.size(); ++r) {
    const QStringList& texts = source.records[r];
    QString fieldName;
    try {
      table.append();
      for (const FieldMapping& m : mapping) {
        const Column& column = columns[static_cast<size_t>(m.field)];
        fieldName = column.name;
        const QString text = m.sourceColumn < texts.size() ? texts[m.sourceColumn] : QString();
        setCell(table.field(m.field), formats.parse(text, column.kind), column.kind);
      }
      fieldName.clear();
      table.post();
    } catch (const velmor::Error& e) {
      if (table.state() == data::TableComponent::State::Insert) table.cancel();
      QString reason = QString::fromStdString(e.text());
      if (!fieldName.isEmpty()) reason += QStringLiteral(" (field %1)").arg(fieldName);
      result.failure = ImportFailure{static_cast<int>(r) + 1, reason};
      return result;
    }
    ++result.imported;
    if (progress) progress(result.imported);
  }
  return result;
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
