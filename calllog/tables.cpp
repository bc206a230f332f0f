// Field lists and index tags of the data folder's tables.
#include "tables.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace velmor::calllog {

using table::FieldDef;
using table::FieldType;
using table::IndexDef;
using table::Status;
using table::TableDef;
using table::Value;

namespace {

// Each builder makes one field; only a Character field carries a width, and every other type
// passes 0.
FieldDef chr(const char* name, int width) { return {name, FieldType::Character, width}; }
FieldDef integer(const char* name) { return {name, FieldType::Integer, 0}; }
FieldDef autoinc(const char* name) { return {name, FieldType::AutoInc, 0}; }
FieldDef logical(const char* name) { return {name, FieldType::Logical, 0}; }
FieldDef date(const char* name) { return {name, FieldType::Date, 0}; }
FieldDef time(const char* name) { return {name, FieldType::Time, 0}; }
FieldDef memo(const char* name) { return {name, FieldType::Memo, 0}; }

// Widths and spellings of the phone and area-code fields before data version 1.80.
constexpr int kOldPhoneWidth = 15;
constexpr int kOldAreaCodeWidth = 3;

// Builds the calls table as it stood in `version`. Current gets Dphone1 and Dphone2 at width 20,
// and every older version gets DPhone1 and DPhone2 at width 15. Every version except V100 ends
// with DFDate, so V150 differs from Current only in the two phone fields.
TableDef callsIn(DataVersion version) {
  const bool old = version != DataVersion::Current;
  const int phone = old ? kOldPhoneWidth : 20;
  TableDef def;
  def.fields = {chr("DUser", 30),   integer("Dcnumber"), autoinc("Dseq"),     integer("Dcpointer"),
                chr("Dctype", 1),   logical("DFollowup"), chr("DStatus", 10), date("DDate"),
                time("DTime"),      chr("DTask", 20),    chr("DName", 40),    chr("DCompany", 40),
                chr(old ? "DPhone1" : "Dphone1", phone),  chr("DExt1", 6),
                chr(old ? "DPhone2" : "Dphone2", phone),  chr("DExt2", 6),
                chr("DRegarding", 40), memo("DDetails"), memo("DActions"), chr("DPriority", 1),
                chr("DResp", 40),   chr("DMisc", 20),    chr("DFlag1", 1),    chr("DFlag2", 1),
                chr("DFlag3", 1),   chr("DFlag4", 1),    chr("DFlag5", 1),    logical("DCheck1"),
                logical("DCheck2"), logical("DCheck3"),  logical("DCheck5"),  logical("DCheck4")};
  // DFDate is appended after DCheck4, so it sits in the same place in every version that has it.
  if (version != DataVersion::V100) def.fields.push_back(date("DFDate"));
  def.indexes = {{"DDATE", {"DDATE"}},
                 {"DNAME", {"DNAME"}},
                 {"DSTATUS", {"DSTATUS"}},
                 {"DCNUMBER", {"DCNUMBER", "DSEQ"}},
                 {"DCALLINDEX", {"DUSER", "DCNUMBER", "DCPOINTER", "DSEQ"}}};
  return def;
}

// Follows the same pattern as the calls table: FPhone1 and FPhone2 at width 15 before Current, and
// Fphone1 and Fphone2 at width 20 in it. The index tag names stay upper case in every version.
TableDef namesIn(DataVersion version) {
  const bool old = version != DataVersion::Current;
  const int phone = old ? kOldPhoneWidth : 20;
  TableDef def;
  def.fields = {chr("FName", 40),     chr("FCompany", 40), chr("FAddress1", 40),
                chr("FAddress2", 40), chr("FAddress3", 40), chr(old ? "FPhone1" : "Fphone1", phone),
                chr("FExt1", 6),      chr(old ? "FPhone2" : "Fphone2", phone), chr("FExt2", 6),
                chr("Femail", 40),    memo("FNotes"),      logical("FCurrcust")};
  def.indexes = {{"FNAME", {"FNAME"}}, {"FCOMPANY", {"FCOMPANY"}}, {"FPHONE", {"FPHONE1"}}};
  return def;
}

// The area code field is aac at width 3 in the three older versions and Aac at width 4 in Current;
// acarea and the AAC tag do not change.
TableDef areaCodesIn(DataVersion version) {
  const bool old = version != DataVersion::Current;
  return TableDef{{chr(old ? "aac" : "Aac", old ? kOldAreaCodeWidth : 4), chr("acarea", 40)},
                  {{"AAC", {"AAC"}}}};
}

// The Phone mask record of a new office: a mask per country, in the edit-mask notation
// (mask;1 = literals stored;blank character). OTHER has free text.
const char* const kMasks[][2] = {
    {"USMask", "999\\-999\\-9999;1;_"},
    {"CanadaMask", "999\\-999\\-9999;1;_"},
    {"AustraliaMask", "99\\-9999\\-9999;1;_"},
    {"UKMask", "99999\\-999999;1;_"},
};

}  // namespace

// The public definitions give the current versions; tables with no version-dependent builder are
// defined only here.
TableDef callsTable() { return callsIn(DataVersion::Current); }
TableDef namesTable() { return namesIn(DataVersion::Current); }
TableDef regardsTable() { return TableDef{{chr("RRegarding", 40)}, {{"RREGARDING", {"RREGARDING"}}}}; }
TableDef responsesTable() { return TableDef{{chr("RResp", 40)}, {{"RRESP", {"RRESP"}}}}; }
TableDef tasksTable() { return TableDef{{chr("TTask", 20)}, {{"TTASK", {"TTASK"}}}}; }
// The status table, like the users table below, has no index tags.
TableDef statusTable() { return TableDef{{chr("SCode", 1), chr("SDesc", 10)}, {}}; }
TableDef areaCodesTable() { return areaCodesIn(DataVersion::Current); }

TableDef usersTable() {
  return TableDef{{chr("Uuser", 30), chr("Upass", 20), integer("Ucurrcallno"), chr("Udept", 15)}, {}};
}

TableDef followUpsTable() {
  return TableDef{{integer("jcseq"), chr("jstatus", 10), autoinc("jseq"), date("jdate"), time("jtime"),
                   chr("jtask", 20), chr("jregarding", 40), memo("jdetails"), chr("juser", 30),
                   logical("jfollowup"), chr("jflag1", 1), chr("jflag2", 1), logical("jcheck1"),
                   logical("jcheck2")},
                  {{"JCSEQ", {"JCSEQ"}}, {"JCSEQCOMBO", {"JCSEQ", "JSEQ"}}}};
}

// Holds 33 fields in this order: qversion, qsysno, qflag1 to qflag10, qopt01 to qopt20, and
// qdftuser. qversion is 5 wide, enough for a version text such as "1.80".
TableDef systemTable() {
  TableDef def;
  def.fields = {chr("qversion", 5), integer("qsysno")};
  for (int i = 1; i <= 10; ++i) def.fields.push_back({"qflag" + std::to_string(i), FieldType::Character, 1});
  // Options 1 to 9 get a leading zero so that every option name has two digits: i = 3 gives qopt03
  // and i = 12 gives qopt12. The flags get no padding, so qflag10 sits beside qflag1.
  for (int i = 1; i <= 20; ++i)
    def.fields.push_back({std::string("qopt") + (i < 10 ? "0" : "") + std::to_string(i), FieldType::Logical, 0});
  def.fields.push_back(chr("qdftuser", 30));
  return def;
}

// Ten Character fields of width 30: Country, the four country masks and five Other masks.
// createDataFolder fills one record of exactly this shape.
TableDef maskTable() {
  TableDef def;
  for (const char* name : {"Country", "USMask", "CanadaMask", "AustraliaMask", "UKMask", "Other1Mask", "Other2Mask",
                           "Other3Mask", "Other4Mask", "Other5Mask"})
    def.fields.push_back(chr(name, 30));
  return def;
}

const std::vector<DataTable>& dataFolderTables() {
  // Built once, on the first call, and shared by every later caller. This order is the order in
  // which createDataFolder checks and creates the files.
  static const std::vector<DataTable> tables = {
      {"calls.adt", callsTable()},     {"name.adt", namesTable()},   {"regs.adt", regardsTable()},
      {"resp.adt", responsesTable()},  {"task.adt", tasksTable()},   {"stat.adt", statusTable()},
      {"areac.adt", areaCodesTable()}, {"users.adt", usersTable()},  {"folu.adt", followUpsTable()},
      {"sys.adt", systemTable()},      {"nomask.adt", maskTable()},
  };
  return tables;
}

// The letter case of `file` does not matter: each of its characters is lowered before it is
// compared with the stored name, which is all lower case, so "Calls.ADT" finds calls.adt. The size
// check comes first, so a longer or shorter name never matches.
std::vector<FieldDef> componentFields(std::string_view file) {
  for (const DataTable& t : dataFolderTables()) {
    bool same = t.file.size() == file.size();
    for (size_t i = 0; same && i < file.size(); ++i)
      same = std::tolower(static_cast<unsigned char>(file[i])) == t.file[i];
    if (same) return t.def.fields;
  }
  // When nothing matches, including an empty `file`, the result is an empty field list.
  return {};
}

const char* versionText(DataVersion version) {
  switch (version) {
    case DataVersion::V100: return "1.00";
    case DataVersion::V125: return "1.25";
    case DataVersion::V150: return "1.50";
    case DataVersion::Current: return "1.80";
  }
  // Reached only for a value outside the four enumerators.
  return "";
}

// The comparison here is exact, unlike in componentFields. So "Calls.adt" misses both the calls
// branch and the table list, and gets an empty definition.
TableDef tableInVersion(std::string_view file, DataVersion version) {
  if (file == "calls.adt") return callsIn(version);
  if (file == "name.adt") return namesIn(version);
  if (file == "areac.adt") return areaCodesIn(version);
  for (const DataTable& t : dataFolderTables())
    if (t.file == file) return t.def;
  return {};
}

// Works in three phases: make the folder, check that none of the files exist, then create every
// table and fill the three that start with rows. A failure after the check returns at once, and
// the tables created before it stay in place.
Status createDataFolder(const std::string& folder, DataVersion version) {
  using table::Code;
  using table::Table;
  // A folder that already exists (EEXIST) is accepted; any other mkdir failure is returned with
  // the system's error text.
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
    return Status(Code::IOError, folder + ": cannot create the folder: " + std::strerror(errno));
  auto pathOf = [&](const std::string& file) { return folder + "/" + file; };
  // Nothing is written when any table (or its memo or index file) is already there.
  for (const DataTable& t : dataFolderTables()) {
    // Dropping the four-character ".adt" gives the base name: "calls.adt" gives "calls", so
    // calls.adt, calls.adm and calls.adi are each checked.
    std::string base = t.file.substr(0, t.file.size() - 4);
    for (const char* ext : {".adt", ".adm", ".adi"}) {
      struct stat st;
      if (::stat(pathOf(base + ext).c_str(), &st) == 0)
        return Status(Code::Exists, base + ext + ": a table is already there; nothing was written");
    }
  }
  // Each table is created in the shape of the requested version; tableInVersion gives an older
  // layout only for the calls, names and area codes tables.
  for (const DataTable& t : dataFolderTables())
    if (Status s = Table::create(pathOf(t.file), tableInVersion(t.file, version)); !s) return s;

  // Opens a table that was just created and appends each row in order. The first open or append
  // that fails stops the fill, and its status is passed up.
  auto fill = [&](const char* file, const std::vector<table::Record>& rows) -> Status {
    auto opened = Table::open(pathOf(file));
    if (!opened) return opened.status();
    for (const table::Record& row : rows) {
      auto id = (*opened)->append(row);
      if (!id) return id.status();
    }
    return {};
  };
  // Adds two status rows, each with a null code, holding the descriptions Open and Completed.
  if (Status s = fill("stat.adt", {{Value(), Value("Open")}, {Value(), Value("Completed")}}); !s) return s;
  // Country comes first, then the four masks of kMasks in their order, then five empty Other
  // masks. That makes ten values, one for each field of maskTable.
  table::Record mask{Value("USA")};
  for (const auto& m : kMasks) mask.push_back(Value(m[1]));
  for (int other = 1; other <= 5; ++other) mask.push_back(Value(""));
  if (Status s = fill("nomask.adt", {mask}); !s) return s;
  // Only an older version gets a System row, holding just its version text. At start-up that text
  // is compared with "1.00", "1.25" and "1.50" to choose which upgrade steps run.
  if (version != DataVersion::Current)
    if (Status s = fill("sys.adt", {{Value(versionText(version))}}); !s) return s;
  return {};
}

}  // namespace velmor::calllog
