// Records in the wrong place: an index page copied or swapped (with its old checksum, or
// resealed for its new place by a faulty writer), a slot that is an exact copy of
// another. Each is damage: walks end with the rows as they are (the index rebuilt),
// verify() names the file, a copied slot fails its read naming the row. And tables of
// the first format version, whose checksums are not bound to places, still open and
// stay readable by their own rule.
#include <functional>

#include "engine_fixture.h"
#include "faulty_fs.h"
#include "table/format.h"

namespace velmor::table::testing {
namespace {

using namespace format;
using PlacementTest = EngineTest;
using Bytes = std::vector<char>;

uint8_t* at(Bytes& file, size_t offset) { return reinterpret_cast<uint8_t*>(file.data()) + offset; }

// The leaves of the first tag, in chain order.
std::vector<uint32_t> leafChain(Bytes& adi) {
  uint32_t page = get32(at(adi, ih::tags + 32));
  while (*at(adi, page * kPageSize) == kInnerPage) page = get32(at(adi, page * kPageSize + 4));
  std::vector<uint32_t> chain;
  for (; page != kNoPage && chain.size() < 1000; page = get32(at(adi, page * kPageSize + 4))) chain.push_back(page);
  return chain;
}

void copyPage(Bytes& adi, uint32_t from, uint32_t to) {
  std::copy_n(adi.begin() + from * kPageSize, kPageSize, adi.begin() + to * kPageSize);
}

// Seals a page for the place it is in now, as a writer that put it there would have.
void reseal(Bytes& adi, uint32_t page) {
  uint8_t* p = at(adi, page * kPageSize);
  put32(p + 12, 0);
  put32(p + 12, checksumAt(page, p, kPageSize));
}

void swapPages(Bytes& adi, uint32_t a, uint32_t b) {
  std::swap_ranges(adi.begin() + a * kPageSize, adi.begin() + (a + 1) * kPageSize, adi.begin() + b * kPageSize);
}

struct Misplaced {
  const char* what;
  std::function<void(Bytes&, const std::vector<uint32_t>&)> apply;
};

const Misplaced kMisplacedPages[] = {
    {"leaf copied over a later one", [](Bytes& f, const auto& c) { copyPage(f, c[1], c[3]); }},
    {"leaf chain loops (the copy resealed)",
     [](Bytes& f, const auto& c) {
       copyPage(f, c[1], c[3]);
       reseal(f, c[3]);
     }},
    {"two leaves swapped", [](Bytes& f, const auto& c) { swapPages(f, c[1], c[2]); }},
    {"two leaves swapped and resealed",
     [](Bytes& f, const auto& c) {
       swapPages(f, c[1], c[4]);
       reseal(f, c[1]);
       reseal(f, c[4]);
     }},
    {"a leaf's next link skips one (resealed)",
     [](Bytes& f, const auto& c) {
       put32(at(f, c[1] * kPageSize + 4), c[3]);
       reseal(f, c[1]);
     }},
};

TEST_F(PlacementTest, AMisplacedIndexPageFailsVerifyAndTheWalkRebuildsTheIndex) {
  FaultyFileSystem fs;
  fs.skipSyncs(true);
  for (const Misplaced& damage : kMisplacedPages) {
    SCOPED_TRACE(damage.what);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    std::vector<std::string> byName, byNumber;
    {
      auto t = createAndOpen("t.adt", sampleDef());
      for (int i = 0; i < 200; ++i) mustAppend(*t, row("n" + std::to_string((i * 37) % 200 + 1000), i));
      byName = walk(*t, 0);
      byNumber = walk(*t, 1);
    }
    Bytes adi = readFile("t.adi");
    const std::vector<uint32_t> chain = leafChain(adi);
    ASSERT_GE(chain.size(), 5u);
    damage.apply(adi, chain);
    writeFile("t.adi", adi);

    auto opened = Table::open(path("t.adt"));
    ASSERT_TRUE(opened) << opened.status().message();
    Table& t = **opened;
    Status checked = t.verify();
    EXPECT_EQ(checked.code(), Code::Damaged);
    EXPECT_EQ(checked.message().rfind("t.adi", 0), 0u) << checked.message();
    // Walks in both directions end, with every row once: the index was rebuilt.
    EXPECT_EQ(walk(t, 0), byName);
    std::vector<std::string> backwards;
    for (auto r = t.last(0); r && backwards.size() <= byName.size(); r = t.prior(0, *r))
      backwards.push_back((*t.read(*r))[0].text());
    EXPECT_EQ(std::vector<std::string>(backwards.rbegin(), backwards.rend()), byName);
    EXPECT_EQ(walk(t, 1), byNumber);
    Cursor cursor(t);
    ASSERT_TRUE(cursor.setIndex("BYNAME"));
    EXPECT_EQ(cursor.count(), 200u);
    size_t steps = 0;
    for (bool more = cursor.first(); more && steps <= 200; more = cursor.next()) ++steps;
    EXPECT_EQ(steps, 200u);
    Status healed = t.verify();
    EXPECT_TRUE(healed) << healed.message();
  }
}

// The rows of a small table, slot by slot, in the file.
constexpr size_t kHeaderSize = 1024, kSlotSize = 55;  // the sample table's layout

TEST_F(PlacementTest, ASlotCopiedOverAnotherFailsItsReadNamingTheRow) {
  {
    auto t = createAndOpen("t.adt", sampleDef());
    for (int i = 0; i < 5; ++i) mustAppend(*t, row("r" + std::to_string(i), i));
  }
  Bytes adt = readFile("t.adt");
  std::copy_n(adt.begin() + kHeaderSize + 1 * kSlotSize, kSlotSize, adt.begin() + kHeaderSize + 3 * kSlotSize);
  writeFile("t.adt", adt);
  auto t = std::move(*Table::open(path("t.adt")));
  auto copied = t->read(3);
  EXPECT_EQ(copied.status().code(), Code::Damaged);
  EXPECT_EQ(copied.status().message(), "t.adt: row 3 is damaged");
  EXPECT_EQ((*t->read(1))[0].text(), "r1");  // the original stays good
  Status checked = t->verify();
  EXPECT_EQ(checked.code(), Code::Damaged);
  EXPECT_EQ(checked.message(), "t.adt: row 3 is damaged");
}

// Turns a table of today's format into one of the first version: the header's version
// and every slot's checksum of the slot's bytes alone; the index file of that version.
void makeFirstVersion(Bytes& adt, Bytes& adi, uint32_t slots) {
  put16(at(adt, th::version), kTableVersionUnbound);
  put32(at(adt, 60), checksum(at(adt, 0), 60));
  for (uint32_t n = 0; n < slots; ++n) {
    uint8_t* slot = at(adt, kHeaderSize + n * kSlotSize);
    put32(slot + kSlotSize - 4, checksum(slot, kSlotSize - 4));
  }
  put16(at(adi, ih::version), 1);
  put32(at(adi, ih::checksum), checksum(at(adi, 0), ih::checksum));
}

TEST_F(PlacementTest, AFirstVersionTableOpensReadsAndTakesPostsByItsOwnRule) {
  FaultyFileSystem fs;
  fs.skipSyncs(true);
  std::vector<std::string> byName;
  {
    auto t = createAndOpen("t.adt", sampleDef());
    for (int i = 0; i < 40; ++i) mustAppend(*t, row("v" + std::to_string(i), i, i % 3 ? "" : "memo"));
    ASSERT_TRUE(t->remove(7));
  }
  Bytes adt = readFile("t.adt"), adi = readFile("t.adi");
  makeFirstVersion(adt, adi, 40);
  writeFile("t.adt", adt);
  writeFile("t.adi", adi);

  auto opened = Table::open(path("t.adt"), sampleDef().fields);
  ASSERT_TRUE(opened) << opened.status().message();
  Table& t = **opened;
  EXPECT_EQ(t.rowCount(), 39u);
  EXPECT_EQ((*t.read(3))[6].text(), "memo");
  EXPECT_TRUE(t.verify());
  // Posts: a removed slot reused, an update, a removal; all by the first version's rule.
  RowId added = mustAppend(t, row("new", 99));
  EXPECT_EQ(added, 7u);
  ASSERT_TRUE(t.update(5, row("changed", 5)));
  ASSERT_TRUE(t.remove(9));
  Status checked = t.verify();
  EXPECT_TRUE(checked) << checked.message();
  Bytes now = readFile("t.adt");
  EXPECT_EQ(get16(at(now, th::version)), kTableVersionUnbound);
  for (uint32_t n : {5u, 7u, 9u}) {
    uint8_t* slot = at(now, kHeaderSize + n * kSlotSize);
    EXPECT_EQ(get32(slot + kSlotSize - 4), checksum(slot, kSlotSize - 4)) << n;
  }
  // The old index file was rebuilt in today's version.
  Bytes index = readFile("t.adi");
  EXPECT_EQ(get16(at(index, ih::version)), kIndexVersion);

  // A fresh handle reads it all the same; a restructure writes today's version.
  opened->reset();
  auto again = Table::open(path("t.adt"));
  ASSERT_TRUE(again);
  EXPECT_EQ((*(*again)->read(5))[0].text(), "changed");
  again->reset();
  ASSERT_TRUE(restructure(path("t.adt"), "Extra,integer,4,", "", ""));
  Bytes converted = readFile("t.adt");
  EXPECT_EQ(get16(at(converted, th::version)), kTableVersion);
  auto after = Table::open(path("t.adt"));
  ASSERT_TRUE(after);
  EXPECT_EQ((*after)->rowCount(), 39u);
  EXPECT_TRUE((*after)->verify());
}

}  // namespace
}  // namespace velmor::table::testing
