// The data folder a new office gets, and the older versions the upgrade tests start from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "calllog/tables.h"

namespace velmor::calllog {
namespace {

using table::Code;
using table::FieldType;
using table::Table;

// Each test gets its own fresh temporary folder, removed with everything in it afterwards.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, hence the writable data() buffer, and returns
    // null on failure.
    std::string pattern = (std::filesystem::temp_directory_path() / "velmor-folder-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

// Records a failure with the open error but still returns null, so callers follow with ASSERT_TRUE
// before using the table.
std::unique_ptr<Table> openChecked(const std::string& path, const std::vector<table::FieldDef>& fields) {
  auto t = Table::open(path, fields);
  EXPECT_TRUE(t) << path << ": " << t.status().message();
  return t ? std::move(*t) : nullptr;
}

// Runs the data-folder tool at the path given by MKDATAFOLDER, then opens each listed table with
// its current field list and checks its fields, indexes and row count.
TEST_F(DataFolderTest, ToolLaysOutEveryTableThatOpensWithItsFieldList) {
  std::string folder = dir_ + "/data";
  std::string command = std::string(MKDATAFOLDER) + " " + folder + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const DataTable& t : dataFolderTables()) {
    SCOPED_TRACE(t.file);
    auto table = openChecked(folder + "/" + t.file, componentFields(t.file));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->fields().size(), t.def.fields.size());
    for (const table::IndexDef& index : t.def.indexes) EXPECT_GE(table->indexNumber(index.name), 0) << index.name;
    // stat.adt is created with two rows and nomask.adt with one; every other table starts empty.
    size_t rows = t.file == "stat.adt" ? 2 : t.file == "nomask.adt" ? 1 : 0;
    EXPECT_EQ(table->rowCount(), rows);
  }
  // An empty field list is passed and fields are then looked up by name.
  auto stat = openChecked(folder + "/stat.adt", {});
  std::vector<std::string> statuses;
  // Walks the rows with first and next on index number -1 and collects the text of field 1, which
  // must be the two statuses in that order.
  for (auto r = stat->first(-1); r; r = stat->next(-1, *r)) statuses.push_back((*stat->read(*r))[1].text());
  EXPECT_EQ(statuses, (std::vector<std::string>{"Open", "Completed"}));
  auto mask = openChecked(folder + "/nomask.adt", {});
  auto record = mask->read(*mask->first(-1));
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)[mask->fieldIndex("Country")].text(), "USA");
  EXPECT_EQ((*record)[mask->fieldIndex("USMask")].text(), "999\\-999\\-9999;1;_");
  EXPECT_EQ((*record)[mask->fieldIndex("Other1Mask")].text(), "");

  // A second run writes over nothing.
  auto before = std::filesystem::last_write_time(folder + "/calls.adt");
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_EQ(std::filesystem::last_write_time(folder + "/calls.adt"), before);
}

// A single stray folu.adi file in the folder is enough for createDataFolder to return Code::Exists
// without creating calls.adt.
TEST_F(DataFolderTest, RefusesWhenAnyTableIsThereAndWritesNothing) {
  std::filesystem::create_directory(dir_ + "/data");
  { std::ofstream(dir_ + "/data/folu.adi") << "x"; }
  EXPECT_EQ(createDataFolder(dir_ + "/data").code(), Code::Exists);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/data/calls.adt"));
}

// Builds each older version's folder and checks it against today's lists: V100 lacks DFDate so
// calls.adt refuses the current field list, and sys.adt holds one row carrying the version's text.
TEST_F(DataFolderTest, OlderVersionsHaveTheirOwnSpellingsAndRecordTheirVersion) {
  struct Case {
    DataVersion version;
    bool hasFollowUpDate;
  } cases[] = {{DataVersion::V100, false}, {DataVersion::V125, true}, {DataVersion::V150, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(versionText(c.version));
    std::string folder = dir_ + "/" + versionText(c.version);
    ASSERT_TRUE(createDataFolder(folder, c.version));
    auto calls = Table::open(folder + "/calls.adt", componentFields("calls.adt"));
    // The current list needs DFDate; its phone fields match without regard to case and
    // their narrower width is accepted.
    EXPECT_EQ(calls.isOk(), c.hasFollowUpDate) << calls.status().message();
    auto raw = openChecked(folder + "/calls.adt", {});
    // Looking up "Dphone1" finds the field stored as "DPhone1", so fieldIndex ignores letter case.
    EXPECT_EQ(raw->fields()[raw->fieldIndex("Dphone1")].name, "DPhone1");
    EXPECT_LT(raw->fields()[raw->fieldIndex("Dphone1")].width, 20);
    EXPECT_EQ(openChecked(folder + "/name.adt", componentFields("name.adt"))->fields()[5].name, "FPhone1");
    EXPECT_EQ(openChecked(folder + "/areac.adt", componentFields("areac.adt"))->fields()[0].name, "aac");
    auto sys = openChecked(folder + "/sys.adt", componentFields("sys.adt"));
    ASSERT_EQ(sys->rowCount(), 1u);
    EXPECT_EQ((*sys->read(*sys->first(-1)))[0].text(), versionText(c.version));
  }
}

// The upgrade's own change lists turn an old folder into one that opens with every
// current field list, keeping the rows.
TEST_F(DataFolderTest, UpgradeListsBringAnOldFolderToTheCurrentFieldLists) {
  std::string folder = dir_ + "/old";
  ASSERT_TRUE(createDataFolder(folder, DataVersion::V100));
  {
    auto calls = openChecked(folder + "/calls.adt", {});
    table::Record call(calls->fields().size());
    call[calls->fieldIndex("DUser")] = table::Value("ann");
    call[calls->fieldIndex("DPhone1")] = table::Value("212-555-0100");
    call[calls->fieldIndex("DDetails")] = table::Value("details kept");
    ASSERT_TRUE(calls->append(call));
    auto areas = openChecked(folder + "/areac.adt", {});
    // The braces close both tables before the restructure calls reopen the files.
    ASSERT_TRUE(areas->append({table::Value("212"), table::Value("New York")}));
  }
  struct Change {
    const char* file;
    const char* add;
    const char* change;
  } changes[] = {
      {"calls.adt", "DFDate,date,4,", ""},
      {"areac.adt", "", "aac,Aac,Char,4"},
      {"calls.adt", "", "DPhone1,Dphone1,Char,20"},
      {"calls.adt", "", "DPhone2,Dphone2,Char,20"},
      {"name.adt", "", "FPhone1,Fphone1,Char,20"},
      {"name.adt", "", "FPhone2,Fphone2,Char,20"},
  };
  for (const Change& c : changes) {
    table::Status s = table::restructure(folder + "/" + c.file, c.add, "", c.change);
    ASSERT_TRUE(s) << c.file << ": " << s.message();
  }
  for (const DataTable& t : dataFolderTables()) {
    SCOPED_TRACE(t.file);
    auto table = openChecked(folder + "/" + t.file, componentFields(t.file));
    ASSERT_TRUE(table);
    for (const table::FieldDef& f : t.def.fields) {
      const auto& have = table->fields()[table->fieldIndex(f.name)];
      // Only character fields have their width compared.
      EXPECT_EQ(have.name, f.name);  // spelled as today, letter case included
      if (f.type == FieldType::Character) {
        EXPECT_EQ(have.width, f.width) << f.name;
      }
    }
  }
  auto calls = openChecked(folder + "/calls.adt", componentFields("calls.adt"));
  // Reading through DCALLINDEX shows that the index is usable after the restructure, and the
  // call's phone and memo text survive it.
  auto row = calls->read(*calls->first(calls->indexNumber("DCALLINDEX")));
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)[calls->fieldIndex("Dphone1")].text(), "212-555-0100");
  EXPECT_EQ((*row)[calls->fieldIndex("DDetails")].text(), "details kept");
  auto areas = openChecked(folder + "/areac.adt", componentFields("areac.adt"));
  // A seek on the AAC index for "212" finds the area row kept through the rename of its key field.
  auto hit = areas->seekAtOrAfter(areas->indexNumber("AAC"), {table::Value("212")});
  ASSERT_TRUE(hit);
  EXPECT_EQ((*areas->read(*hit))[1].text(), "New York");
}

// Fixed counts and positions in the field lists: calls has 33 fields with Dseq third, DCheck5 at
// 30 and DFDate last, and componentFields matches the file name regardless of case but knows no
// other.
TEST(CallTables, FieldListsOfTheBusiestTables) {
  auto calls = callsTable();
  ASSERT_EQ(calls.fields.size(), 33u);
  EXPECT_EQ(calls.fields[2].type, FieldType::AutoInc);
  EXPECT_EQ(calls.fields.back().name, "DFDate");
  EXPECT_EQ(calls.fields[30].name, "DCheck5");
  EXPECT_EQ(calls.indexes.back().fields, (std::vector<std::string>{"DUSER", "DCNUMBER", "DCPOINTER", "DSEQ"}));
  EXPECT_EQ(namesTable().fields.size(), 12u);
  EXPECT_EQ(followUpsTable().fields.size(), 14u);
  EXPECT_EQ(maskTable().fields.size(), 10u);
  EXPECT_EQ(dataFolderTables().size(), 11u);
  EXPECT_EQ(componentFields("CALLS.ADT").size(), 33u);
  EXPECT_TRUE(componentFields("other.adt").empty());
}

}  // namespace
}  // namespace velmor::calllog
