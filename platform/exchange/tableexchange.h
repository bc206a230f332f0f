#pragma once
// Moving rows between a table component and the sheets of the file formats.
#include <optional>
#include <vector>

#include "dataset/tablecomponent.h"
#include "exchange/dataformats.h"
#include "exchange/sheet.h"

namespace velmor::exchange {

ColumnKind kindOf(table::FieldType type);

// The component's fields as columns (names as the file spells them).
std::vector<Column> columnsOf(data::TableComponent& table);

// Every row of the component's view with every field, in its index order, read without
// moving or settling the component's current row.
Sheet sheetFromTable(data::TableComponent& table);

// Which source column fills which field of the table.
struct FieldMapping {
  int field = 0;         // the table's field number
  int sourceColumn = 0;  // the column number in the source records
};

struct ImportFailure {
  int record = 0;  // 1 for the first record of the source
  QString reason;
};

struct ImportResult {
  int imported = 0;
  std::optional<ImportFailure> failure;
  bool cancelled = false;  // stopped by `progress` before the last record
  // Texts of the stored records longer than their character field: stored cut to the
  // field's width, counted, and the first of them named (its field's name as reason).
  int cutValues = 0;
  std::optional<ImportFailure> firstCut;
};

// The final message of an import: the records imported, the failure or the cancel, and
// the values that were cut.
QString importSummary(const ImportResult& result);

// Appends one new row per source record: the row is started (its new-row defaults run),
// the mapped values are set (an empty source value leaves the field's default), and the
// row is posted. Rows are written a few hundred to a post: after a crash each post's rows
// are all there or none. Stops at the first record whose value does not convert to its
// field or whose post the table refuses: that record's row is dropped, the rows before
// it stay. `progress` (may be empty) is told the number of records done after each one;
// when it returns false the import stops there, keeping every record done. A text longer
// than its field is stored cut and reported in the result, not refused.
ImportResult appendRecords(data::TableComponent& table, const SourceRecords& source,
                           const std::vector<FieldMapping>& mapping, const DataFormats& formats,
                           const std::function<bool(int)>& progress = {});

// Each field of the table, the source column of the same name (letter case ignored),
// or, when no column bears a field's name and the source's columns carry no names of
// the table at all, the column in the same position.
std::vector<FieldMapping> mappingByName(data::TableComponent& table, const QStringList& sourceColumns);

}  // namespace velmor::exchange
