// Cursors over a real table: walks in index order under filters and ranges, seeks,
// counts, and a position that survives what another handle (as another workstation
// would) does to the table meanwhile.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <tuple>

#include "table/table.h"

using namespace velmor::table;
namespace fs = std::filesystem;

namespace {

enum Field { User, Number, Seq, Pointer, Type, Status, Details };

const TableDef kCalls = {
    {{"DUser", FieldType::Character, 30},
     {"Dcnumber", FieldType::Integer, 0},
     {"Dseq", FieldType::AutoInc, 0},
     {"Dcpointer", FieldType::Integer, 0},
     {"Dctype", FieldType::Character, 1},
     {"DStatus", FieldType::Character, 10},
     {"DDetails", FieldType::Memo, 0}},
    {{"DSTATUS", {"DSTATUS"}},
     {"DCNUMBER", {"DCNUMBER", "DSEQ"}},
     {"DCALLINDEX", {"DUSER", "DCNUMBER", "DCPOINTER", "DSEQ"}}}};

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmor-cursor-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/calls.adt";
    ASSERT_TRUE(Table::create(path_, kCalls).isOk());
    table_ = openTable();
    other_ = openTable();  // a second handle: another workstation's view of the file
  }
  void TearDown() override {
    table_.reset();
    other_.reset();
    fs::remove_all(dir_);
  }

  std::unique_ptr<Table> openTable() {
    auto opened = Table::open(path_);
    EXPECT_TRUE(opened.isOk()) << opened.status().message();
    return opened.isOk() ? std::move(*opened) : nullptr;
  }

  RowId add(const char* user, int32_t number, int32_t pointer, const char* type, const char* status,
            Table* into = nullptr) {
    Record r(kCalls.fields.size());
    r[User] = Value(user);
    r[Number] = Value(number);
    r[Pointer] = Value(pointer);
    r[Type] = Value(type);
    r[Status] = Value(status);
    r[Details] = Value(std::string("details of ") + user);
    auto row = (into ? into : table_.get())->append(r);
    EXPECT_TRUE(row.isOk()) << row.status().message();
    return *row;
  }

  // Changes one field of a row through the other handle, as another workstation's post.
  void changeElsewhere(RowId row, Field field, Value value) {
    ASSERT_TRUE(other_->sync().isOk());
    auto rec = other_->read(row);
    ASSERT_TRUE(rec.isOk());
    (*rec)[field] = std::move(value);
    ASSERT_TRUE(other_->lockRow(row).isOk());
    ASSERT_TRUE(other_->update(row, *rec).isOk());
    other_->unlockRow(row);
  }
  void removeElsewhere(RowId row) {
    ASSERT_TRUE(other_->sync().isOk());
    ASSERT_TRUE(other_->remove(row).isOk());
  }

  Cursor cursor(const char* tag, const char* filter = "") {
    Cursor c(*table_);
    EXPECT_TRUE(c.setIndex(tag).isOk());
    if (*filter) {
      auto f = Filter::compile(filter, table_->fields(), DateOrder::MonthFirst);
      EXPECT_TRUE(f.isOk()) << f.status().message();
      c.setFilter(std::move(*f));
    }
    return c;
  }

  static std::vector<RowId> walkForward(Cursor& c) {
    std::vector<RowId> rows;
    for (bool ok = c.first(); ok; ok = c.next()) rows.push_back(*c.current());
    return rows;
  }
  static std::vector<RowId> walkBackward(Cursor& c) {
    std::vector<RowId> rows;
    for (bool ok = c.last(); ok; ok = c.prior()) rows.push_back(*c.current());
    return rows;
  }

  std::string dir_, path_;
  std::unique_ptr<Table> table_, other_;
};

// A character key as the index orders it: ASCII letters folded, padded with blanks.
std::string keyText(const Value& v, size_t width) {
  std::string s = upper(v.text());
  s.resize(width, ' ');
  return s;
}

// The rows a filter selects, in the order of a tag, worked out without the cursor.
std::vector<RowId> expectedOrder(Table& table, const std::string& tag, const char* expression) {
  auto filter = Filter::compile(expression, table.fields(), DateOrder::MonthFirst);
  using Key = std::tuple<std::string, int32_t, int32_t, int32_t, RowId>;
  std::vector<Key> keys;
  for (auto r = table.first(-1); r; r = table.next(-1, *r)) {
    Record rec = *table.read(*r);
    if (!filter->matches(rec)) continue;
    if (tag == "DCALLINDEX")
      keys.emplace_back(keyText(rec[User], 30), rec[Number].integer(), rec[Pointer].integer(),
                        rec[Seq].integer(), *r);
    else if (tag == "DSTATUS")
      keys.emplace_back(keyText(rec[Status], 10), 0, 0, 0, *r);
    else if (tag == "DCNUMBER")
      keys.emplace_back("", rec[Number].integer(), rec[Seq].integer(), 0, *r);
    else
      keys.emplace_back("", 0, 0, 0, *r);
  }
  std::sort(keys.begin(), keys.end());
  std::vector<RowId> rows;
  for (const Key& k : keys) rows.push_back(std::get<4>(k));
  return rows;
}

TEST_F(CursorTest, WalksFollowTheActiveIndexUnderEveryFilter) {
  std::mt19937 random(7);
  // Names that differ in case only, and names that sort before and after the blank
  // that pads a shorter name in the index.
  const char* users[] = {"ann", "Bob", "carl", "ANN", "ann!", "ann\tx", "ann-b", "Ann Lee"};
  const char* statuses[] = {"Open", "Completed", "Waiting", "OPEN"};
  for (int i = 0; i < 250; ++i)
    add(users[random() % 8], static_cast<int32_t>(random() % 40), static_cast<int32_t>(random() % 3),
        random() % 3 ? "C" : "F", statuses[random() % 4]);
  // Leave gaps in the slots, as removed rows do.
  for (RowId r = 3; r < 250; r += 37) ASSERT_TRUE(table_->remove(r).isOk());

  const char* filters[] = {
      "",
      R"(DStatus = "Open" .AND. DCtype = "C")",  // answered through DSTATUS
      R"(DStatus = "Open" .AND. DCtype = "F")",
      "Dcnumber = 7",                            // answered through DCNUMBER
      "DCtype = 'F'",                            // no index fits
      "DStatus = 'Open' .OR. Dcnumber = 3",
      "DStatus = 'open' .AND. DUser = 'ann'",
      "DStatus = 'Nothing'",
  };
  const char* tags[] = {"DCALLINDEX", "DSTATUS", "DCNUMBER", ""};
  for (const char* tag : tags) {
    for (const char* filter : filters) {
      SCOPED_TRACE(std::string(tag) + " / " + filter);
      std::vector<RowId> expected = expectedOrder(*table_, tag, filter);
      std::vector<RowId> reversed(expected.rbegin(), expected.rend());
      // One cursor walks row by row (and, where an index fits a sparse filter, goes
      // over to the members half-way through the second walk), then counts; the other
      // counts first, which finds the members where an index fits, then walks them.
      Cursor walker = cursor(tag, filter), counter = cursor(tag, filter);
      EXPECT_EQ(walkForward(walker), expected);
      EXPECT_EQ(walkBackward(walker), reversed);
      EXPECT_EQ(walker.count(), expected.size());
      EXPECT_EQ(counter.count(), expected.size());
      EXPECT_EQ(walkForward(counter), expected);
      EXPECT_EQ(walkBackward(counter), reversed);
      EXPECT_EQ(walker.isEmpty(), expected.empty());
    }
  }
}

TEST_F(CursorTest, FirstLastNextPriorSetBofAndEofAsTheDataSetRulesNeed) {
  Cursor empty = cursor("DCALLINDEX", "DStatus = 'Open'");
  EXPECT_FALSE(empty.first());
  EXPECT_TRUE(empty.bof() && empty.eof());
  EXPECT_FALSE(empty.next());
  EXPECT_FALSE(empty.current());
  EXPECT_TRUE(empty.record().empty());
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.count(), 0u);

  RowId a = add("ann", 1, 0, "C", "Open");
  add("ann", 2, 0, "C", "Completed");
  RowId c = add("ann", 3, 0, "C", "Open");
  Cursor view = cursor("DCALLINDEX", "DStatus = 'Open'");
  ASSERT_TRUE(view.first());
  EXPECT_TRUE(view.bof());
  EXPECT_FALSE(view.eof());
  EXPECT_EQ(view.current(), a);
  EXPECT_EQ(view.record()[Number].integer(), 1);
  EXPECT_FALSE(view.prior());
  EXPECT_TRUE(view.bof());
  EXPECT_EQ(view.current(), a);  // stays on the first row
  ASSERT_TRUE(view.next());
  EXPECT_FALSE(view.bof() || view.eof());
  EXPECT_EQ(view.current(), c);  // the completed call is skipped
  EXPECT_EQ(view.record()[Details].text(), "details of ann");
  EXPECT_FALSE(view.next());
  EXPECT_TRUE(view.eof());
  EXPECT_EQ(view.current(), c);
  ASSERT_TRUE(view.last());
  EXPECT_TRUE(view.eof());
  EXPECT_FALSE(view.bof());
}

TEST_F(CursorTest, PositionIsTheCurrentKeySoItSurvivesOtherHandlesChanges) {
  std::vector<RowId> rows;
  for (int32_t n = 1; n <= 6; ++n) rows.push_back(add("ann", n * 10, 0, "C", "Open"));
  Cursor view = cursor("DCALLINDEX", "DStatus = 'Open'");

  // The current row is removed elsewhere: next goes on from where it was.
  ASSERT_TRUE(view.moveTo(rows[1]));
  removeElsewhere(rows[1]);
  ASSERT_TRUE(view.next());
  EXPECT_EQ(view.current(), rows[2]);

  // The current row's key changes elsewhere: next and prior go from its old place.
  changeElsewhere(rows[2], Number, Value(int32_t{55}));
  ASSERT_TRUE(view.next());
  EXPECT_EQ(view.current(), rows[3]);
  changeElsewhere(rows[3], Number, Value(int32_t{5}));
  ASSERT_TRUE(view.prior());
  EXPECT_EQ(view.current(), rows[0]);

  // A row added elsewhere right after the current one appears on the next move.
  RowId added = add("ann", 11, 0, "C", "Open", other_.get());
  ASSERT_TRUE(view.next());
  EXPECT_EQ(view.current(), added);

  // A row that left the view elsewhere is skipped.
  changeElsewhere(rows[4], Status, Value("Completed"));
  EXPECT_EQ(walkForward(view), (std::vector<RowId>{rows[3], rows[0], added, rows[2], rows[5]}));

  // The same in stored order, where the position is the slot.
  Cursor stored = cursor("");
  ASSERT_TRUE(stored.moveTo(rows[3]));
  removeElsewhere(rows[3]);
  ASSERT_TRUE(stored.next());
  EXPECT_EQ(stored.current(), rows[4]);
  removeElsewhere(rows[4]);
  ASSERT_TRUE(stored.prior());
  EXPECT_EQ(stored.current(), rows[2]);
}

TEST_F(CursorTest, RefreshRereadsTheRowOrMovesOnWhenItHasGone) {
  struct Case {
    const char* what;
    int row;         // which of the four rows is current
    int change;      // 0 another field, 1 leaves the filter, 2 removed, 3 every row removed
    int expected;    // the row current afterwards; -1 none
    bool eofAfter;
  } cases[] = {
      {"a field changed elsewhere is re-read", 1, 0, 1, false},
      {"a row that left the filter: the next one", 1, 1, 2, false},
      {"a removed row: the next one", 1, 2, 2, false},
      {"the last row removed: the prior one", 3, 2, 2, true},
      {"every row removed: no current row", 2, 3, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<RowId> rows;
    for (int32_t n = 1; n <= 4; ++n) rows.push_back(add("ann", n, 0, "C", "Open"));
    Cursor view = cursor("DCALLINDEX", "DStatus = 'Open'");
    ASSERT_TRUE(view.moveTo(rows[c.row]));
    if (c.change == 0) changeElsewhere(rows[c.row], Details, Value("new details"));
    if (c.change == 1) changeElsewhere(rows[c.row], Status, Value("Completed"));
    if (c.change == 2) removeElsewhere(rows[c.row]);
    if (c.change == 3)
      for (RowId r : rows) removeElsewhere(r);
    ASSERT_TRUE(view.refresh().isOk());
    if (c.expected < 0) {
      EXPECT_FALSE(view.current());
      EXPECT_TRUE(view.bof() && view.eof());
    } else {
      EXPECT_EQ(view.current(), rows[c.expected]);
      EXPECT_EQ(view.eof(), c.eofAfter);
    }
    if (c.change == 0) {
      EXPECT_EQ(view.record()[Details].text(), "new details");
    }
    for (auto r = table_->first(-1); r; r = table_->first(-1)) ASSERT_TRUE(table_->remove(*r).isOk());
  }
}

TEST_F(CursorTest, SeekFindsTheFirstMatchingKeyOrDoesNotMove) {
  RowId ann = add("Ann", 5, 0, "C", "Open");
  RowId ann2 = add("ann", 5, 1, "F", "Open");
  RowId bob = add("bob", 3, 0, "C", "Completed");
  RowId carl = add("carl", 9, 0, "C", "Open");
  struct Case {
    std::vector<Value> key;
    std::optional<RowId> found;
  } cases[] = {
      {{Value("bob")}, std::nullopt},  // only a row outside the filter has this key
      {{Value("carl")}, carl},
      {{Value("CARL  ")}, carl},       // letter case and trailing blanks do not count
      {{Value("ann")}, ann},           // first of several
      {{Value("ann"), Value(int32_t{5}), Value(int32_t{1})}, ann2},
      {{Value("ann"), Value(int32_t{6})}, std::nullopt},
      {{Value("bo")}, std::nullopt},   // a seek is no prefix search
      {{Value("zed")}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key[0].text() + " with " + std::to_string(c.key.size()) + " values");
    Cursor view = cursor("DCALLINDEX", "DStatus = 'Open'");
    ASSERT_TRUE(view.last());
    EXPECT_EQ(view.seek(c.key), c.found.has_value());
    EXPECT_EQ(view.current(), c.found ? *c.found : carl);
  }
  Cursor stored = cursor("");
  EXPECT_FALSE(stored.seek({Value("ann")}));
  (void)bob;
}

TEST_F(CursorTest, RangeLimitsTheCursorToTheDetailRowsOfOneMaster) {
  RowId before = add("ann", 4, 0, "F", "Open");
  RowId d1 = add("ann", 5, 0, "F", "Open");
  RowId d2 = add("ann", 5, 0, "F", "Completed");
  RowId d3 = add("ann", 5, 0, "F", "Open");
  RowId after = add("ann", 6, 0, "F", "Open");
  Cursor detail = cursor("DCNUMBER");
  detail.setRange({Value(int32_t{5})});
  EXPECT_EQ(walkForward(detail), (std::vector<RowId>{d1, d2, d3}));
  EXPECT_EQ(walkBackward(detail), (std::vector<RowId>{d3, d2, d1}));
  EXPECT_EQ(detail.count(), 3u);
  EXPECT_FALSE(detail.moveTo(after));
  EXPECT_FALSE(detail.seek({Value(int32_t{4})}));

  auto open = Filter::compile("DStatus = 'Open'", table_->fields(), DateOrder::MonthFirst);
  detail.setFilter(std::move(*open));
  EXPECT_EQ(walkForward(detail), (std::vector<RowId>{d1, d3}));
  EXPECT_EQ(detail.count(), 2u);
  ASSERT_TRUE(detail.last());
  EXPECT_EQ(detail.current(), d3);

  detail.setRange({Value(int32_t{7})});
  EXPECT_FALSE(detail.first());
  EXPECT_TRUE(detail.isEmpty());
  EXPECT_EQ(detail.count(), 0u);
  detail.setRange({});
  EXPECT_EQ(detail.count(), 4u);
  (void)before;
}

TEST_F(CursorTest, CountFollowsPostsOfOtherHandles) {
  add("ann", 1, 0, "F", "Open");
  RowId second = add("ann", 2, 0, "F", "Open");
  add("ann", 3, 0, "C", "Open");
  Cursor followUps = cursor("DCALLINDEX", R"(DStatus = "Open" .AND. DCtype = "F")");
  EXPECT_EQ(followUps.count(), 2u);
  add("bob", 4, 1, "F", "Open", other_.get());
  EXPECT_EQ(followUps.count(), 3u);
  changeElsewhere(second, Status, Value("Completed"));
  EXPECT_EQ(followUps.count(), 2u);
  Cursor all = cursor("");
  EXPECT_EQ(all.count(), 4u);
}

TEST_F(CursorTest, MoveToAndIndexChangesKeepTheViewsRules) {
  RowId open = add("bob", 1, 0, "C", "Open");
  RowId done = add("ann", 2, 0, "C", "Completed");
  RowId later = add("ann", 3, 0, "C", "Open");
  Cursor view = cursor("DCALLINDEX", "DStatus = 'Open'");
  ASSERT_TRUE(view.moveTo(open));
  EXPECT_FALSE(view.moveTo(done));
  EXPECT_EQ(view.current(), open);
  removeElsewhere(later);
  EXPECT_FALSE(view.moveTo(later));
  EXPECT_FALSE(view.moveTo(9999));

  EXPECT_EQ(view.setIndex("NOSUCH").code(), Code::NotFound);
  ASSERT_TRUE(view.setIndex("dstatus").isOk());
  EXPECT_EQ(view.index(), table_->indexNumber("DSTATUS"));
  EXPECT_EQ(view.current(), open);  // a new order keeps the current row
  ASSERT_TRUE(view.first());
  EXPECT_EQ(view.current(), open);
  view.setFilter(std::nullopt);
  EXPECT_EQ(view.filter(), nullptr);
  EXPECT_EQ(view.count(), 2u);
}

}  // namespace
