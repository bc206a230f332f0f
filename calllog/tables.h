#pragma once
// The eleven tables of the call log's data folder: their fields (in file order, with
// widths) and index tags, the field lists the table components check when they open,
// the older data versions (for upgrade tests), and the layout of a new data folder.
// No Qt: used by velmorcall, mkdatafolder, the benchmarks and the test fixtures.
#include <string>
#include <string_view>
#include <vector>

#include "table/table.h"

namespace velmor::calllog {

table::TableDef callsTable();     // calls.adt
table::TableDef namesTable();     // name.adt
table::TableDef regardsTable();   // regs.adt
table::TableDef responsesTable(); // resp.adt
table::TableDef tasksTable();     // task.adt
table::TableDef statusTable();    // stat.adt
table::TableDef areaCodesTable(); // areac.adt
table::TableDef usersTable();     // users.adt
table::TableDef followUpsTable(); // folu.adt
table::TableDef systemTable();    // sys.adt
table::TableDef maskTable();      // nomask.adt

struct DataTable {
  std::string file;  // "calls.adt"
  table::TableDef def;
};
// All eleven, in the order the data folder lists them.
const std::vector<DataTable>& dataFolderTables();

// The field list a table component over `file` checks at open ("calls.adt" for both
// calls components); empty for a file that is not one of the eleven.
std::vector<table::FieldDef> componentFields(std::string_view file);

// Data versions a folder can be in. Before 1.80 the phone fields were spelled DPhone1,
// DPhone2, FPhone1, FPhone2 and the area code aac, all narrower; 1.00 also lacks the
// calls table's DFDate.
enum class DataVersion { V100, V125, V150, Current };
const char* versionText(DataVersion version);  // "1.00" ... "1.80"
// The definition of `file` in that version (the current one for tables that never changed).
table::TableDef tableInVersion(std::string_view file, DataVersion version);

// Lays out a data folder: the eleven tables of `version`, "Open" and "Completed" in
// stat.adt, one Phone mask record with a mask per country in nomask.adt, every other
// table empty; sys.adt has no row for the current version (the first start records
// the version) and one row holding the version text for an older one.
// Refuses (Exists, nothing written) when any table of the folder is already there.
// Creates the folder when it is missing.
table::Status createDataFolder(const std::string& folder, DataVersion version = DataVersion::Current);

}  // namespace velmor::calllog
