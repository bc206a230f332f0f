// A row with one flipped bit, met by a cursor under every kind of view: the walk stops
// there and the cursor reports Damaged naming the file and the row, rather than showing
// a view without it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "table/table.h"

using namespace velmor::table;
namespace fs = std::filesystem;

namespace {

class DamagedRowTest : public ::testing::Test {
 protected:
  // Header 512 bytes, slots of 26 bytes: state, null bits, Name (10), Status (10), CRC.
  static constexpr size_t kSlot4Name = 512 + 4 * 26 + 2;

  void SetUp() override {
    char pattern[] = "/tmp/velmor-damagedrow-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/t.adt";
    const TableDef def{{{"Name", FieldType::Character, 10}, {"Status", FieldType::Character, 10}},
                       {{"BYNAME", {"Name"}}, {"BYSTATUS", {"Status"}}}};
    ASSERT_TRUE(Table::create(path_, def));
    {
      auto t = std::move(*Table::open(path_));
      for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(t->append(Record{Value("r" + std::to_string(i)), Value(i % 2 ? "Open" : "Done")}));
    }
    flipRow4();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Flips one bit of row 4's Name; a second flip puts the row back.
  void flipRow4() {
    std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(kSlot4Name);
    char c = 0;
    file.get(c);
    file.seekp(kSlot4Name);
    file.put(static_cast<char>(c ^ 0x01));
  }

  std::string dir_, path_;
};

struct View {
  const char* what;
  const char* index;
  const char* filter;
};

const View kViews[] = {
    {"stored order", "", ""},
    {"an index", "BYNAME", ""},
    {"a filter answered through an index", "BYNAME", "Status = 'Done'"},
    {"a filter read row by row", "", "Name <> 'x'"},
};

void expectDamagedRow4(const Status& s) {
  EXPECT_EQ(s.code(), Code::Damaged);
  EXPECT_EQ(s.message(), "t.adt: row 4 is damaged");
}

TEST_F(DamagedRowTest, EveryWalkStopsAtTheDamagedRowAndNamesIt) {
  auto t = std::move(*Table::open(path_));
  for (const View& view : kViews) {
    SCOPED_TRACE(view.what);
    Cursor cursor(*t);
    ASSERT_TRUE(cursor.setIndex(view.index));
    if (*view.filter) cursor.setFilter(std::move(*Filter::compile(view.filter, t->fields(), DateOrder::MonthFirst)));
    // The rows count; the walk forward and backward each stop at row 4, reporting it.
    size_t seen = 0;
    for (bool more = cursor.first(); more; more = cursor.next()) ++seen;
    expectDamagedRow4(cursor.status());
    EXPECT_LT(seen, 10u);
    for (bool more = cursor.last(); more; more = cursor.prior()) ASSERT_NE(cursor.current(), 4u);
    expectDamagedRow4(cursor.status());
    if (*view.filter) {
      cursor.count();
      expectDamagedRow4(cursor.status());
    }
    // Standing on a good row, the cursor is fine until it meets the damaged one again.
    ASSERT_TRUE(cursor.moveTo(6));
    EXPECT_TRUE(cursor.status().isOk());
    EXPECT_FALSE(cursor.moveTo(4));
    expectDamagedRow4(cursor.status());
  }
}

// The index needs a rebuild too, which the damaged row stops: the walk reports that,
// rather than an empty view.
TEST_F(DamagedRowTest, AnIndexThatCannotBeRebuiltForTheDamagedRowIsReported) {
  {
    std::fstream index(dir_ + "/t.adi", std::ios::in | std::ios::out | std::ios::binary);
    index.seekp(512 + 40);
    index.put('\x5a');
  }
  auto t = std::move(*Table::open(path_));  // the index header is good: the page is found by a walk
  Cursor cursor(*t);
  ASSERT_TRUE(cursor.setIndex("BYNAME"));
  EXPECT_FALSE(cursor.first());
  expectDamagedRow4(cursor.status());
  EXPECT_EQ(t->first(0), std::nullopt);
  expectDamagedRow4(t->walkStatus());
  EXPECT_TRUE(cursor.setIndex(""));  // stored order needs no index: it walks up to row 4
  EXPECT_TRUE(cursor.first());
}

TEST_F(DamagedRowTest, RefreshOnARowDamagedMeanwhileReportsIt) {
  // The flip of SetUp undone, the cursor placed on row 4, then the row damaged again.
  flipRow4();
  auto t = std::move(*Table::open(path_));
  Cursor cursor(*t);
  ASSERT_TRUE(cursor.moveTo(4));
  flipRow4();
  auto writer = std::move(*Table::open(path_));  // a post makes the reader read again
  ASSERT_TRUE(writer->append(Record{Value("new")}));
  expectDamagedRow4(cursor.refresh());
  EXPECT_EQ(cursor.current(), 4u);  // stays where it stood
}

}  // namespace
