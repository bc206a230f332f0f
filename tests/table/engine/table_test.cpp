// Tables: create, open with a field list, values, appends, updates, removes, walks.
#include <algorithm>
#include <map>
#include <random>

#include "engine_fixture.h"
#include "faulty_fs.h"
#include "table/format.h"
#include "table/store.h"

namespace velmor::table::testing {
namespace {

using TableTest = EngineTest;

TEST_F(TableTest, ValuesRoundTripWithNullsCutsAndTrailingBlanks) {
  auto t = createAndOpen("t.adt", sampleDef());
  ASSERT_TRUE(t);
  // 20 characters: the two-byte "é" is the 20th and stays whole; the tail is cut.
  std::string longName = std::string(19, 'x') + "\xc3\xa9" + "tail";
  RowId a = mustAppend(*t, Record{Value(longName), Value(int32_t{-5}), Value(), Value(true),
                                  Value(Date{738000}), Value(Time{45000000}), Value("notes \xe2\x82\xac")});
  RowId b = mustAppend(*t, Record{Value("padded   ")});  // shorter record: the rest has no value
  auto ra = t->read(a);
  ASSERT_TRUE(ra) << ra.status().message();
  EXPECT_EQ((*ra)[0].text(), std::string(19, 'x') + "\xc3\xa9");
  EXPECT_EQ((*ra)[1].integer(), -5);
  EXPECT_EQ((*ra)[2].integer(), 1);  // autoincrement given at the first post
  EXPECT_TRUE((*ra)[3].logical());
  EXPECT_EQ((*ra)[4].date().day, 738000);
  EXPECT_EQ((*ra)[5].time().msecs, 45000000);
  EXPECT_EQ((*ra)[6].text(), "notes \xe2\x82\xac");
  auto lean = t->readWithoutMemos(a);  // the same row, its memo text left unread
  ASSERT_TRUE(lean);
  EXPECT_TRUE((*lean)[6].isNull());
  EXPECT_EQ(Record(lean->begin(), lean->begin() + 6), Record(ra->begin(), ra->begin() + 6));
  auto rb = t->read(b);
  ASSERT_TRUE(rb);
  EXPECT_EQ((*rb)[0].text(), "padded");
  EXPECT_EQ((*rb)[2].integer(), 2);
  for (int f : {1, 3, 4, 5, 6}) EXPECT_TRUE((*rb)[f].isNull()) << f;
  EXPECT_EQ((*rb)[1].integer(), 0);
  EXPECT_FALSE((*rb)[3].logical());
  EXPECT_EQ(t->rowCount(), 2u);

  // A value of the wrong type is refused and names the field.
  auto bad = t->append(Record{Value(int32_t{3})});
  EXPECT_EQ(bad.status().code(), Code::Invalid);
  EXPECT_NE(bad.status().message().find("Name"), std::string::npos);

  // And all of it is in the files: a fresh handle reads the same.
  t.reset();
  auto again = Table::open(path("t.adt"));
  ASSERT_TRUE(again);
  EXPECT_EQ((*(*again)->read(a))[0].text(), std::string(19, 'x') + "\xc3\xa9");
  EXPECT_EQ((*again)->rowCount(), 2u);
}

TEST_F(TableTest, CreateNeverWritesOverAnyOfTheThreeFiles) {
  for (const char* existing : {"t.adt", "t.adm", "t.adi"}) {
    SCOPED_TRACE(existing);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    writeFile(existing, {'k', 'e', 'e', 'p'});
    Status s = Table::create(path("t.adt"), sampleDef());
    EXPECT_EQ(s.code(), Code::Exists);
    EXPECT_EQ(readFile(existing), (std::vector<char>{'k', 'e', 'e', 'p'}));
  }
}

TEST_F(TableTest, CreateWritesOnlyTheFilesTheDefinitionNeeds) {
  ASSERT_TRUE(Table::create(path("plain.adt"), TableDef{{{"A", FieldType::Character, 4}}, {}}));
  EXPECT_TRUE(std::filesystem::exists(path("plain.adt")));
  EXPECT_FALSE(std::filesystem::exists(path("plain.adm")));
  EXPECT_FALSE(std::filesystem::exists(path("plain.adi")));
  ASSERT_TRUE(Table::create(path("full.adt"), sampleDef()));
  EXPECT_TRUE(std::filesystem::exists(path("full.adm")));
  EXPECT_TRUE(std::filesystem::exists(path("full.adi")));
}

TEST_F(TableTest, OpenChecksTheFieldList) {
  ASSERT_TRUE(Table::create(path("t.adt"), sampleDef()));
  struct Case {
    const char* what;
    std::vector<FieldDef> expected;
    Code code;
    const char* named;
  } cases[] = {
      {"every field", sampleDef().fields, Code::Ok, ""},
      {"empty list", {}, Code::Ok, ""},
      {"names without regard to case", {{"nAmE", FieldType::Character, 20}, {"NOTES", FieldType::Memo}}, Code::Ok, ""},
      {"character of another width", {{"Name", FieldType::Character, 40}}, Code::Ok, ""},
      {"missing field", {{"Name", FieldType::Character, 20}, {"DFDate", FieldType::Date}}, Code::FieldMismatch, "DFDate"},
      {"another type", {{"Number", FieldType::Character, 4}}, Code::FieldMismatch, "Number"},
      {"date as time", {{"Day", FieldType::Time}}, Code::FieldMismatch, "Day"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = Table::open(path("t.adt"), c.expected);
    EXPECT_EQ(t.status().code(), c.code) << t.status().message();
    if (c.code != Code::Ok) {
      EXPECT_NE(t.status().message().find(c.named), std::string::npos) << t.status().message();
      EXPECT_NE(t.status().message().find("t.adt"), std::string::npos) << t.status().message();
    }
  }
  EXPECT_EQ(Table::open(path("none.adt")).status().code(), Code::NotFound);
}

TEST_F(TableTest, FieldAndTagNamesMatchWithoutRegardToCase) {
  auto t = createAndOpen("t.adt", sampleDef());
  EXPECT_EQ(t->fieldIndex("NOTES"), 6);
  EXPECT_EQ(t->fieldIndex("notes"), 6);
  EXPECT_EQ(t->fieldIndex("nope"), -1);
  EXPECT_EQ(t->indexNumber("bynumber"), 1);
  EXPECT_EQ(t->indexNumber("x"), -1);
}

// Random appends, updates and removes against a model; after each phase every index
// walks in the model's order, both ways, and seeks land where the model says.
TEST_F(TableTest, IndexesFollowEveryWriteInOrderBothWays) {
  FaultyFileSystem fs;
  fs.skipSyncs(true);  // thousands of posts; durability is the kill test's business
  auto t = createAndOpen("t.adt", sampleDef());
  std::mt19937 rng(7);
  std::map<RowId, std::pair<std::string, int32_t>> model;
  auto randomName = [&] {
    static const char* names[] = {"smith", "Smith", "SMITHSON", "adams", "Baker", "baker", "zed", "", "mc Coy", "O'Neil"};
    return std::string(names[rng() % 10]) + (rng() % 3 ? "" : std::to_string(rng() % 50));
  };
  auto folded = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  for (int phase = 0; phase < 3; ++phase) {
    for (int i = 0; i < 700; ++i) {
      int op = static_cast<int>(rng() % 10);
      if (op < 6 || model.empty()) {
        std::string name = randomName();
        int32_t number = static_cast<int32_t>(rng() % 200) - 100;
        RowId id = mustAppend(*t, row(name, number, i % 4 ? "" : std::string(rng() % 900, 'm')));
        model[id] = {name, number};
      } else {
        auto it = model.begin();
        std::advance(it, rng() % model.size());
        if (op < 8) {
          std::string name = randomName();
          int32_t number = static_cast<int32_t>(rng() % 200) - 100;
          ASSERT_TRUE(t->update(it->first, row(name, number, "changed")));
          it->second = {name, number};
        } else {
          ASSERT_TRUE(t->remove(it->first));
          model.erase(it);
        }
      }
    }
    ASSERT_EQ(t->rowCount(), model.size());
    // By name: folded text, then stored order.
    std::vector<std::pair<std::string, RowId>> byName;
    for (auto& [id, v] : model) byName.emplace_back(folded(v.first), id);
    std::sort(byName.begin(), byName.end());
    std::vector<RowId> expect, got, back;
    for (auto& e : byName) expect.push_back(e.second);
    for (auto r = t->first(0); r; r = t->next(0, *r)) got.push_back(*r);
    for (auto r = t->last(0); r; r = t->prior(0, *r)) back.push_back(*r);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(got, expect);
    EXPECT_EQ(back, expect);
    // By number and autoincrement.
    std::vector<std::tuple<int32_t, int32_t, RowId>> byNumber;
    for (auto& [id, v] : model) byNumber.emplace_back(v.second, (*t->read(id))[2].integer(), id);
    std::sort(byNumber.begin(), byNumber.end());
    got.clear();
    for (auto r = t->first(1); r; r = t->next(1, *r)) got.push_back(*r);
    expect.clear();
    for (auto& e : byNumber) expect.push_back(std::get<2>(e));
    EXPECT_EQ(got, expect);
    // Stored order lists every live row once.
    got.clear();
    for (auto r = t->first(-1); r; r = t->next(-1, *r)) got.push_back(*r);
    expect.clear();
    for (auto& [id, v] : model) expect.push_back(id);
    EXPECT_EQ(got, expect);
    // Seeks: partial text, exact text, numbers.
    for (const char* probe : {"smi", "SMITH", "baker", "b", "zz", "", "mc coy"}) {
      auto at = t->seekAtOrAfter(0, {Value(probe)});
      auto it = std::lower_bound(byName.begin(), byName.end(), std::make_pair(folded(probe), RowId{0}));
      if (it == byName.end()) {
        EXPECT_FALSE(at) << probe;
      } else {
        ASSERT_TRUE(at) << probe;
        EXPECT_EQ(*at, it->second) << probe;
        EXPECT_EQ(t->compareKey(0, *at, {Value(probe)}) == 0, folded(probe) == it->first) << probe;
      }
    }
    auto at = t->seekAtOrAfter(1, {Value(int32_t{-3})});
    auto it = std::lower_bound(byNumber.begin(), byNumber.end(), std::make_tuple(int32_t{-3}, INT32_MIN, RowId{0}));
    ASSERT_EQ(at.has_value(), it != byNumber.end());
    if (at) {
      EXPECT_EQ(*at, std::get<2>(*it));
    }
  }
  // The indexes on disk are the same as in memory: a fresh handle walks alike.
  std::vector<std::string> before = walk(*t, 0);
  t.reset();
  auto again = Table::open(path("t.adt"));
  ASSERT_TRUE(again);
  EXPECT_EQ(walk(**again, 0), before);
}

TEST_F(TableTest, MemosChangeUnchangedAndRemovedTexts) {
  auto t = createAndOpen("t.adt", sampleDef());
  std::string big(100000, 'b');
  RowId a = mustAppend(*t, row("a", 1, "first text"));
  RowId b = mustAppend(*t, row("b", 2, big));
  ASSERT_TRUE(t->update(a, row("a", 1, "second, longer text than before")));
  EXPECT_EQ((*t->read(a))[6].text(), "second, longer text than before");
  ASSERT_TRUE(t->update(b, row("b", 3, big)));  // same text, other field changed
  EXPECT_EQ((*t->read(b))[6].text(), big);
  ASSERT_TRUE(t->update(a, row("a", 1, "")));
  EXPECT_EQ((*t->read(a))[6].text(), "");
  auto size = std::filesystem::file_size(path("t.adm"));
  // Removing and adding a text of the same size reuses the freed block.
  ASSERT_TRUE(t->remove(b));
  RowId c = mustAppend(*t, row("c", 4, big));
  EXPECT_EQ(std::filesystem::file_size(path("t.adm")), size);
  EXPECT_EQ((*t->read(c))[6].text(), big);
  EXPECT_EQ(c, b);  // and the freed slot
  EXPECT_EQ(t->read(b).status().code(), Code::Ok);
}

TEST_F(TableTest, RemovedRowIsGoneAndAutoincrementNeverRepeats) {
  auto t = createAndOpen("t.adt", sampleDef());
  RowId a = mustAppend(*t, row("a", 1));
  RowId b = mustAppend(*t, row("b", 2));
  ASSERT_TRUE(t->remove(a));
  EXPECT_EQ(t->read(a).status().code(), Code::NotFound);
  EXPECT_EQ(t->remove(a).code(), Code::NotFound);
  RowId c = mustAppend(*t, row("c", 3));
  EXPECT_EQ((*t->read(c))[2].integer(), 3);
  EXPECT_EQ(walk(*t, 0), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(walk(*t, -1).size(), 2u);
  (void)b;
}

TEST_F(TableTest, RowLocksBelongToTheHandleNotTheProcess) {
  ASSERT_TRUE(Table::create(path("t.adt"), sampleDef()));
  auto one = std::move(*Table::open(path("t.adt")));
  auto two = std::move(*Table::open(path("t.adt")));
  RowId a = mustAppend(*one, row("a", 1));
  ASSERT_TRUE(two->sync());
  ASSERT_TRUE(one->lockRow(a));
  EXPECT_TRUE(one->holdsRowLock(a));
  EXPECT_EQ(two->lockRow(a).code(), Code::Locked);
  EXPECT_EQ(two->update(a, row("x", 1)).code(), Code::Locked);
  EXPECT_EQ(two->remove(a).code(), Code::Locked);
  // A third handle closing must not release the first one's lock.
  { auto three = std::move(*Table::open(path("t.adt"))); }
  EXPECT_EQ(two->lockRow(a).code(), Code::Locked);
  ASSERT_TRUE(one->update(a, row("edited", 1)));
  EXPECT_TRUE(one->holdsRowLock(a));  // held until unlocked, as from edit to post
  one->unlockRow(a);
  ASSERT_TRUE(two->lockRow(a));
  EXPECT_EQ(one->lockRow(a).code(), Code::Locked);
  two.reset();  // closing releases
  EXPECT_TRUE(one->lockRow(a));
}

TEST_F(TableTest, SyncShowsAnotherHandlesChanges) {
  ASSERT_TRUE(Table::create(path("t.adt"), sampleDef()));
  auto writer = std::move(*Table::open(path("t.adt")));
  auto reader = std::move(*Table::open(path("t.adt")));
  RowId a = mustAppend(*writer, row("a", 1));
  EXPECT_EQ(reader->rowCount(), 0u);
  uint64_t before = reader->changeCounter();
  ASSERT_TRUE(reader->sync());
  EXPECT_NE(reader->changeCounter(), before);
  EXPECT_EQ(reader->rowCount(), 1u);
  EXPECT_EQ(walk(*reader, 0), (std::vector<std::string>{"a"}));
  ASSERT_TRUE(writer->update(a, row("b", 1, "memo")));
  mustAppend(*writer, row("c", 1));
  ASSERT_TRUE(reader->sync());
  EXPECT_EQ(walk(*reader, 0), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ((*reader->read(a))[6].text(), "memo");
  ASSERT_TRUE(writer->remove(a));
  ASSERT_TRUE(reader->sync());
  EXPECT_EQ(reader->read(a).status().code(), Code::NotFound);
  // Appends from two handles share one autoincrement counter.
  RowId x = mustAppend(*reader, row("x", 1));
  RowId y = mustAppend(*writer, row("y", 1));
  EXPECT_EQ((*reader->read(x))[2].integer() + 1, (*writer->read(y))[2].integer());
}

// The block caches of all handles share one budget: a table many times its size reads,
// walks, verifies and takes posts as usual, and the cache stays within it.
TEST_F(TableTest, ATableLargerThanTheCacheBudgetReadsAndPostsAsUsual) {
  std::vector<std::string> names;
  {
    FaultyFileSystem fs;
    fs.skipSyncs(true);  // durability is not looked at here
    auto t = createAndOpen("t.adt", sampleDef());
    for (int i = 0; i < 400; ++i) {
      names.push_back("n" + std::to_string(1000 + (i * 7919) % 400));
      mustAppend(*t, row(names.back(), i, std::string(300 + i, 'm')));
    }
  }
  std::sort(names.begin(), names.end());
  const size_t budget = 8 * 4096;
  Store::setCacheBudget(budget);
  {
    auto t = std::move(*Table::open(path("t.adt")));
    EXPECT_EQ(walk(*t, 0), names);
    EXPECT_EQ(walk(*t, 1).size(), names.size());
    ASSERT_TRUE(t->verify());
    EXPECT_LE(Store::cachedBytesOfProcess(), budget);
    ASSERT_TRUE(t->update(123, row("changed", 5, "new memo")));
    auto again = std::move(*Table::open(path("t.adt")));
    EXPECT_EQ((*again->read(123))[6].text(), "new memo");
    EXPECT_EQ((*t->read(123))[0].text(), "changed");
    ASSERT_TRUE(again->verify());
  }
  Store::setCacheBudget(0);
  EXPECT_EQ(Store::cachedBytesOfProcess(), 0u);
}

// A writing process's cache stays within the budget too: the blocks a post wrote are
// given back once they are in the files, and what was checked in bytes given back is
// checked again when next read from the file (here a slot, then a memo text, that a read
// after its post found good, damaged on disk while the handle stays open).
TEST_F(TableTest, PostsFarLargerThanTheCacheBudgetKeepTheCacheWithinIt) {
  const size_t budget = 16 * 4096;
  TableDef def = sampleDef();
  def.fields.push_back({"Pad", FieldType::Character, 200});  // slots over many blocks
  auto padded = [](Record r) {
    r.push_back(Value("pad"));
    return r;
  };
  auto memo = [](int i) { return "memo" + std::to_string(i) + std::string(900 + i % 200, 'a' + i % 26); };
  auto u32 = [](const std::vector<char>& bytes, size_t at) {
    return format::get32(reinterpret_cast<const uint8_t*>(&bytes[at]));
  };
  struct Case {
    const char* what;
    const char* file;  // the damaged one
    // Where the victim's bytes lie in that file: the offset to flip, and the span read.
    std::function<std::pair<size_t, size_t>(const std::vector<char>& bytes, RowId row, const std::string& memo)> at;
  };
  const Case cases[] = {
      {"a slot", "t1.adt",
       [&](const std::vector<char>& adt, RowId row, const std::string&) {
         const size_t slot = u32(adt, format::th::slotSize), at = u32(adt, format::th::headerSize) + row * slot;
         return std::pair<size_t, size_t>(at + 3, slot);  // in the name
       }},
      {"a memo text", "t2.adm",
       [](const std::vector<char>& adm, RowId, const std::string& memo) {
         auto at = static_cast<size_t>(std::search(adm.begin(), adm.end(), memo.begin(), memo.end()) - adm.begin());
         return std::pair<size_t, size_t>(at + 10, memo.size());
       }},
  };
  FaultyFileSystem fs;
  fs.skipSyncs(true);  // durability is not looked at here
  Store::setCacheBudget(budget);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "t" + std::to_string(++n);
    auto t = createAndOpen(name + ".adt", def);
    std::map<RowId, std::pair<std::string, std::string>> expected;  // name and memo of each live row
    size_t mostHeld = 0;
    for (int i = 0; i < 600; ++i) {
      const RowId r = mustAppend(*t, padded(row("n" + std::to_string(i), i, memo(i))));
      expected[r] = {"n" + std::to_string(i), memo(i)};
      if (i % 3 == 2 && expected.count(r / 2)) {  // an update that moves a memo to a new block
        ASSERT_TRUE(t->update(r / 2, padded(row("u" + std::to_string(i), i, "u" + memo(i)))));
        expected[r / 2] = {"u" + std::to_string(i), "u" + memo(i)};
      }
      if (i % 7 == 6 && expected.count(r - 3)) {
        ASSERT_TRUE(t->remove(r - 3));
        expected.erase(r - 3);
      }
      auto back = t->read(r);  // checked now, its block about to leave the cache
      ASSERT_TRUE(back) << back.status().message();
      mostHeld = std::max(mostHeld, Store::cachedBytesOfProcess());
      ASSERT_LE(Store::cachedBytesOfProcess(), budget) << "after post " << i;
    }
    EXPECT_GT(readFile(name + ".adt").size() + readFile(name + ".adm").size(), 8 * budget);
    EXPECT_GT(mostHeld, budget / 2);  // the budget is used, not bypassed

    auto check = [&](Table& table) {
      for (const auto& [r, want] : expected) {
        auto got = table.read(r);
        ASSERT_TRUE(got) << "row " << r << ": " << got.status().message();
        EXPECT_EQ((*got)[0].text(), want.first) << "row " << r;
        EXPECT_EQ((*got)[6].text(), want.second) << "row " << r;
      }
    };
    check(*t);
    {
      auto fresh = std::move(*Table::open(path(name + ".adt")));
      check(*fresh);
      ASSERT_TRUE(fresh->verify());
    }
    EXPECT_LE(Store::cachedBytesOfProcess(), budget);

    // A row of the middle, written past the budget; the last rows read are far from it.
    const auto& [victim, want] = *std::next(expected.begin(), expected.size() / 2);
    auto bytes = readFile(c.file);
    const auto [flip, span] = c.at(bytes, victim, want.second);
    ASSERT_LT(flip, bytes.size());
    bytes[flip] = static_cast<char>(bytes[flip] ^ 0x5a);
    writeFile(c.file, bytes);
    fs.clearReads();
    auto damaged = t->read(victim);
    ASSERT_TRUE(fs.wasRead(c.file, flip - (flip % 4096), 4096)) << "still held: the case shows nothing";
    EXPECT_EQ(damaged.status().code(), Code::Damaged) << (damaged ? (*damaged)[0].text() : "");
    EXPECT_NE(damaged.status().message().find(c.file), std::string::npos) << damaged.status().message();
  }
  Store::setCacheBudget(0);
}

// A read of some fields leaves the others Null, and checks the slot as a full read does.
TEST_F(TableTest, ReadOfSomeFieldsChecksTheSlotLikeAFullRead) {
  auto t = createAndOpen("t.adt", sampleDef());
  RowId r = mustAppend(*t, row("name", 7, "memo"));
  auto some = t->readFields(r, {false, true, false, false, false, false, true});
  ASSERT_TRUE(some) << some.status().message();
  EXPECT_TRUE((*some)[0].isNull());
  EXPECT_EQ((*some)[1].integer(), 7);
  EXPECT_TRUE((*some)[6].isNull());  // memo texts are never read here
  t.reset();
  std::vector<char> adt = readFile("t.adt");
  adt[1024 + 5] = static_cast<char>(adt[1024 + 5] ^ 0x5a);  // a byte of the slot's name
  writeFile("t.adt", adt);
  auto again = std::move(*Table::open(path("t.adt")));
  auto damaged = again->readFields(r, {false, true});
  EXPECT_EQ(damaged.status().code(), Code::Damaged);
  EXPECT_NE(damaged.status().message().find("t.adt"), std::string::npos);
}

// The cache hands out a slot in place when it lies in one 4 KiB block and copies it when
// it spans two; both ways read the row back and fail on a damaged byte, naming the file.
TEST_F(TableTest, SlotsInsideAndAcrossCacheBlocksReadAndFailAlike) {
  {
    auto t = createAndOpen("t.adt", sampleDef());
    for (int i = 0; i < 200; ++i) mustAppend(*t, row("n" + std::to_string(i), i, ""));
  }
  std::vector<char> adt = readFile("t.adt");
  auto u32 = [&](size_t at) { return format::get32(reinterpret_cast<const uint8_t*>(&adt[at])); };
  const uint64_t header = u32(format::th::headerSize), slot = u32(format::th::slotSize);
  auto spans = [&](RowId r) { return (header + r * slot) / 4096 != (header + (r + 1) * slot - 1) / 4096; };
  RowId across = 0, inside = 0;
  while (!spans(across)) ++across;
  while (spans(inside) || inside == across) ++inside;
  ASSERT_LT(across, 200u);
  for (RowId r : {inside, across}) {
    SCOPED_TRACE(r == across ? "across two blocks" : "inside one block");
    auto t = std::move(*Table::open(path("t.adt")));
    EXPECT_EQ((*t->read(r))[1].integer(), static_cast<int32_t>(r));
    EXPECT_EQ((*t->readFields(r, {true, true}))[0].text(), "n" + std::to_string(r));
    t.reset();
    std::vector<char> damaged = adt;
    const size_t lastByte = header + (r + 1) * slot - 5;  // just before the slot's checksum
    damaged[lastByte] = static_cast<char>(damaged[lastByte] ^ 0x5a);
    writeFile("t.adt", damaged);
    auto again = std::move(*Table::open(path("t.adt")));
    for (auto result : {again->read(r), again->readFields(r, {false, true})}) {
      EXPECT_EQ(result.status().code(), Code::Damaged);
      EXPECT_NE(result.status().message().find("t.adt"), std::string::npos);
    }
    again.reset();
    writeFile("t.adt", adt);
  }
}

TEST_F(TableTest, IsTableOpenSeesEveryHandle) {
  ASSERT_TRUE(Table::create(path("t.adt"), sampleDef()));
  EXPECT_FALSE(isTableOpen(path("t.adt")));
  EXPECT_FALSE(isTableOpen(path("missing.adt")));
  {
    auto t = Table::open(path("t.adt"));
    EXPECT_TRUE(isTableOpen(path("t.adt")));
  }
  EXPECT_FALSE(isTableOpen(path("t.adt")));
}

}  // namespace
}  // namespace velmor::table::testing
