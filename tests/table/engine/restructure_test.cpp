// Restructure with the client's change lists.
#include <algorithm>

#include "engine_fixture.h"
#include "faulty_fs.h"

namespace velmor::table::testing {
namespace {

using RestructureTest = EngineTest;

// An old calls-like table: phone fields spelled the old way, narrower, no follow-up date.
TableDef oldCalls() {
  return TableDef{{{"DUser", FieldType::Character, 30},
                   {"Dseq", FieldType::AutoInc},
                   {"DPhone1", FieldType::Character, 14},
                   {"DPhone2", FieldType::Character, 14},
                   {"DDetails", FieldType::Memo},
                   {"Dflag9", FieldType::Character, 1}},
                  {{"DUSERIDX", {"DUser", "Dseq"}}, {"DPHONE", {"DPhone1"}}}};
}

TEST_F(RestructureTest, ChangeListsKeepEveryRowAndIndex) {
  FaultyFileSystem fs;
  // The restructure call below is refused with InUse while any handle is open in this process, so
  // this block must close the handle before the steps run.
  fs.skipSyncs(true);  // hundreds of posts; durability is the kill test's business
  ASSERT_TRUE(Table::create(path("calls.adt"), oldCalls()));
  {
    auto t = std::move(*Table::open(path("calls.adt")));
    // The i % 7 gives seven distinct users. Dseq is left null so the table assigns it. Whenever i
    // % 3 is 0 (i = 0, 3, 6, …) the memo stays null, and every row gets "x" in Dflag9.
    for (int i = 0; i < 300; ++i)
      mustAppend(*t, Record{Value("user" + std::to_string(i % 7)), Value(), Value("555-" + std::to_string(1000 + i)),
                            Value(), i % 3 ? Value("details " + std::to_string(i)) : Value(), Value("x")});
    // Removing row 5 leaves 299 rows and takes one autoincrement value out of the walk below.
    ASSERT_TRUE(t->remove(5));
  }
  // One restructure call per element. An add reads "name,type,width,", a delete names a field, and
  // a change reads "old,new,type,width".
  struct Step {
    const char* add;
    const char* del;
    const char* change;
  } steps[] = {
      {"DFDate,date,4,", "", ""},
      {"", "", "DPhone1,Dphone1,Char,20"},
      {"", "", "DPhone2,Dphone2,Char,20"},
      {"", "Dflag9", ""},
  };
  for (const Step& step : steps) {
    // Labels any failure with the three lists of the step that failed, joined by '|'.
    SCOPED_TRACE(std::string(step.add) + "|" + step.del + "|" + step.change);
    Status s = restructure(path("calls.adt"), step.add, step.del, step.change);
    ASSERT_TRUE(s) << s.message();
  }
  // The list passed here spells DPhone2, while the stored name checked below is Dphone2.
  auto t = Table::open(path("calls.adt"), {{"DUser", FieldType::Character, 30},
                                           {"Dphone1", FieldType::Character, 20},
                                           {"DPhone2", FieldType::Character, 20},
                                           {"DFDate", FieldType::Date}});
  ASSERT_TRUE(t) << t.status().message();
  Table& table = **t;
  const auto& f = table.fields();
  // The count stays six: Dflag9 was deleted, and DFDate took the last place.
  ASSERT_EQ(f.size(), 6u);
  EXPECT_EQ(f[2].name, "Dphone1");
  EXPECT_EQ(f[2].width, 20);
  EXPECT_EQ(f[3].name, "Dphone2");
  EXPECT_EQ(f[5].name, "DFDate");
  EXPECT_EQ(f[5].type, FieldType::Date);
  EXPECT_EQ(table.fieldIndex("Dflag9"), -1);
  EXPECT_EQ(table.rowCount(), 299u);
  // Rows, autoincrement values and memos survive; the renamed field's index follows it.
  int seen = 0;
  // Tag 1 is DPHONE, the second index declared, so the walk follows the index that moved with its
  // renamed field.
  for (auto r = table.first(table.indexNumber("DPHONE")); r; r = table.next(1, *r)) {
    auto rec = table.read(*r);
    ASSERT_TRUE(rec);
    int seq = (*rec)[1].integer();
    // Dseq starts at 1, so seq - 1 gives back the loop's i. For example, seq 7 gives i = 6, so the
    // phone is "555-1006" and the memo is empty because 6 % 3 is 0.
    int i = seq - 1;
    EXPECT_EQ((*rec)[2].text(), "555-" + std::to_string(1000 + i));
    EXPECT_EQ((*rec)[4].text(), i % 3 ? "details " + std::to_string(i) : "");
    // Field 5 is now DFDate, which was added after these rows were written and holds no value in
    // them.
    EXPECT_TRUE((*rec)[5].isNull());
    ++seen;
  }
  EXPECT_EQ(seen, 299);
  auto next = table.append(Record{Value("new")});
  ASSERT_TRUE(next);
  // Three hundred values were handed out before and the removal does not free one, so the counter
  // carried through all four restructures yields 301.
  EXPECT_EQ((*table.read(*next))[1].integer(), 301);
  // A key in upper case, giving only the first of the index's two fields, still lands on the
  // stored lower-case "user3".
  auto hit = table.seekAtOrAfter(table.indexNumber("DUSERIDX"), {Value("USER3")});
  ASSERT_TRUE(hit);
  EXPECT_EQ((*table.read(*hit))[0].text(), "user3");
  // No temporary file is left behind.
  for (auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
}

// The new files are written in pieces: a table of several pieces keeps every row, memo
// and key at its place.
TEST_F(RestructureTest, ATableOfManyWritePiecesKeepsEveryRow) {
  FaultyFileSystem fs;
  fs.skipSyncs(true);
  ASSERT_TRUE(Table::create(path("calls.adt"), oldCalls()));
  // Memo texts run from about 400 to 700 letters each; four of every five rows carry one.
  auto details = [](int i) { return "details " + std::to_string(i) + std::string(400 + i % 300, 'a' + i % 26); };
  std::vector<Record> rows;
  for (int i = 0; i < 4000; ++i)
    rows.push_back(Record{Value("user" + std::to_string(i)), Value(), Value("555-" + std::to_string(i)), Value(),
                          i % 5 ? Value(details(i)) : Value(), Value("x")});
  {
    auto t = std::move(*Table::open(path("calls.adt")));
    ASSERT_TRUE(t->appendBatch(rows));
  }
  ASSERT_TRUE(restructure(path("calls.adt"), "DFDate,date,4,", "", "DPhone1,Dphone1,Char,20"));
  // size_t{2} << 20 is 2 MiB.
  EXPECT_GT(readFile("calls.adm").size(), size_t{2} << 20);  // several pieces of memo file
  auto t = std::move(*Table::open(path("calls.adt")));
  ASSERT_TRUE(t->verify());
  // There are no removals, so row id r is the loop's i.
  for (RowId r = 0; r < rows.size(); ++r) {
    auto got = t->read(r);
    ASSERT_TRUE(got) << got.status().message();
    // Positions are looked up by name rather than fixed, since the restructure changed the field
    // list.
    EXPECT_EQ((*got)[t->fieldIndex("DUser")].text(), rows[r][0].text()) << r;
    EXPECT_EQ((*got)[t->fieldIndex("DDetails")].text(), r % 5 ? details(static_cast<int>(r)) : "") << r;
  }
  // "555-3999" can only be row 3999, so the DPHONE keys were rebuilt for every row.
  EXPECT_EQ(t->seekAtOrAfter(t->indexNumber("DPHONE"), {Value("555-3999")}), RowId{3999});
}

TEST_F(RestructureTest, AreaCodeChangeOfLetterCaseOnly) {
  ASSERT_TRUE(Table::create(path("areac.adt"), TableDef{{{"aac", FieldType::Character, 3}, {"acarea", FieldType::Character, 40}},
                                                        {{"AAC", {"aac"}}}}));
  {
    auto t = std::move(*Table::open(path("areac.adt")));
    mustAppend(*t, Record{Value("212"), Value("New York")});
  }
  // The new name differs only in letter case, and the width also grows from 3 to 4.
  ASSERT_TRUE(restructure(path("areac.adt"), "", "", "aac,Aac,Char,4"));
  auto t = std::move(*Table::open(path("areac.adt")));
  EXPECT_EQ(t->fields()[0].name, "Aac");
  EXPECT_EQ(t->fields()[0].width, 4);
  // The index's field list takes the new spelling.
  EXPECT_EQ(t->indexes()[0].fields, (std::vector<std::string>{"Aac"}));
  auto hit = t->seekAtOrAfter(0, {Value("212")});
  ASSERT_TRUE(hit);
  EXPECT_EQ((*t->read(*hit))[1].text(), "New York");
}

// Every case must fail with Invalid, give a message that names the offending item, and leave the
// table file byte for byte as it was.
TEST_F(RestructureTest, BadListsAreRefusedAndTheTableStays) {
  ASSERT_TRUE(Table::create(path("calls.adt"), oldCalls()));
  auto before = readFile("calls.adt");
  struct Case {
    const char* add;
    const char* del;
    const char* change;
    const char* named;
  } cases[] = {
      {"DUser,char,10", "", "", "DUser"},         // exists
      {"DX,float,4", "", "", "float"},            // unknown type
      {"DX,char", "", "", "width"},               // character without width
      {"", "Nope", "", "Nope"},                   // no such field
      {"", "", "Nope,N,Char,4", "Nope"},          // no such field
      {"", "", "DPhone1,DUser,Char,4", "DUser"},  // new name taken
      {"", "", "DPhone1", "DPhone1"},             // incomplete change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    Status s = restructure(path("calls.adt"), c.add, c.del, c.change);
    EXPECT_EQ(s.code(), Code::Invalid);
    EXPECT_NE(s.message().find(c.named), std::string::npos) << s.message();
    EXPECT_EQ(readFile("calls.adt"), before);
  }
  // A table that does not exist gives NotFound, not Invalid.
  EXPECT_EQ(restructure(path("missing.adt"), "A,date,4,", "", "").code(), Code::NotFound);
}

TEST_F(RestructureTest, RefusedWhileOpenInThisProcess) {
  ASSERT_TRUE(Table::create(path("calls.adt"), oldCalls()));
  auto before = readFile("calls.adt");
  {
    auto t = Table::open(path("calls.adt"));
    ASSERT_TRUE(t);
    Status s = restructure(path("calls.adt"), "DFDate,date,4,", "", "");
    EXPECT_EQ(s.code(), Code::InUse);
    EXPECT_NE(s.message().find("calls.adt"), std::string::npos);
    EXPECT_EQ(readFile("calls.adt"), before);
  }
  // Once the handle's block has closed, the same restructure succeeds.
  EXPECT_TRUE(restructure(path("calls.adt"), "DFDate,date,4,", "", ""));
}

TEST_F(RestructureTest, InterruptedRenamesAreFinishedByTheNextOpen) {
  ASSERT_TRUE(Table::create(path("calls.adt"), oldCalls()));
  {
    auto t = std::move(*Table::open(path("calls.adt")));
    mustAppend(*t, Record{Value("u"), Value(), Value("1"), Value(), Value("memo text")});
  }
  // Make a finished restructure, then put back the state of one that died after its
  // memo file was renamed: new adm in place, new adt and adi still temporary.
  std::filesystem::copy(dir_, dir_ + "-old", std::filesystem::copy_options::recursive);
  // After this call the directory holds the finished new adt, adi and adm.
  ASSERT_TRUE(restructure(path("calls.adt"), "DFDate,date,4,", "", ""));
  // The new adt and adi go back to their temporary names, and the old ones are restored from the
  // copy, while the new adm stays in place.
  std::filesystem::rename(path("calls.adt"), path("calls.adt~new"));
  std::filesystem::rename(path("calls.adi"), path("calls.adi~new"));
  std::filesystem::copy_file(dir_ + "-old/calls.adt", path("calls.adt"));
  std::filesystem::copy_file(dir_ + "-old/calls.adi", path("calls.adi"));
  std::filesystem::remove_all(dir_ + "-old");
  // An empty marker file with this name stands for a restructure that did not finish.
  writeFile("calls.adt~restructure", {});
  auto t = Table::open(path("calls.adt"), {{"DFDate", FieldType::Date}});
  ASSERT_TRUE(t) << t.status().message();
  // Field 4 is DDetails; its text is read through the new memo file that the open has paired with
  // the new table.
  EXPECT_EQ((*(*t)->read(0))[4].text(), "memo text");
  // The open removes the marker once it has finished the renames.
  EXPECT_FALSE(std::filesystem::exists(path("calls.adt~restructure")));
}

}  // namespace
}  // namespace velmor::table::testing
