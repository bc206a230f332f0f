// Damaged, truncated and foreign files: a clear message naming the file, nothing written,
// no crash; a damaged, stale or missing index is rebuilt from the data.
#include <functional>

#include "engine_fixture.h"
#include "faulty_fs.h"
#include "table/format.h"

namespace velmor::table::testing {
namespace {

using DamageTest = EngineTest;

enum class Outcome {
  OpenFails,  // Damaged at open, naming the file; no file changed
  ReadFails,  // opens; reading the damaged part (and verify) fails naming the file; slots
              // and memo texts are checked as they are read, not all at every open
  Rebuilt,    // opens with the index rebuilt; every walk as before
};

struct Damage {
  const char* what;
  std::function<void(DamageTest&)> apply;
  Outcome outcome;
  const char* file;  // named in the message
};

void flip(DamageTest& t, const std::string& file, size_t offset) {
  auto bytes = t.readFile(file);
  ASSERT_LT(offset, bytes.size()) << file;
  bytes[offset] = static_cast<char>(bytes[offset] ^ 0x5a);
  t.writeFile(file, bytes);
}
void cut(DamageTest& t, const std::string& file, size_t keep) {
  auto bytes = t.readFile(file);
  bytes.resize(std::min(keep, bytes.size()));
  t.writeFile(file, bytes);
}
void foreign(DamageTest& t, const std::string& file) {
  std::string text;
  while (text.size() < 5000) text += "Some other program's file, not a table. ";
  t.writeFile(file, std::vector<char>(text.begin(), text.end()));
}

// A journal that passes every checksum but names a place no post could have written:
// rolling it back would write far past the end of the table file.
void forgedJournal(DamageTest& t) {
  using namespace format;
  std::vector<uint8_t> j(kJournalHeader + kJournalEntryHeader + 512 + 4, 0);
  put32(&j[0], kJournalMagic);
  put16(&j[4], kJournalVersion);
  put16(&j[6], 3);
  put32(&j[8], 1);
  put64(&j[16], 99);
  for (int i = 0; i < 3; ++i) put64(&j[24 + 8 * i], std::filesystem::file_size(t.path(i == 0 ? "t.adt" : i == 1 ? "t.adm" : "t.adi")));
  uint8_t* e = &j[kJournalHeader];
  put64(e + 8, uint64_t{1} << 35);
  put16(e + 2, 512);
  put16(e + 4, 512);
  put32(e + 16, checksum(e + kJournalEntryHeader, 512));
  put32(&j[j.size() - 4], checksum(j.data(), j.size() - 4));
  t.writeFile("t.adt-journal", std::vector<char>(j.begin(), j.end()));
}

// The sample table's layout: header 1024 bytes, slots of 55 bytes; memo blocks from 512;
// index pages of 512 bytes after the header page. Files end in zeros kept for growth,
// so a cut must reach into the contents to matter.
constexpr size_t kSlot1 = 1024 + 55;

const Damage kDamages[] = {
    {"table file empty", [](DamageTest& t) { cut(t, "t.adt", 0); }, Outcome::OpenFails, "t.adt"},
    {"table header cut short", [](DamageTest& t) { cut(t, "t.adt", 40); }, Outcome::OpenFails, "t.adt"},
    {"table slots cut short", [](DamageTest& t) { cut(t, "t.adt", kSlot1 + 55 * 10 + 20); }, Outcome::OpenFails, "t.adt"},
    {"table magic", [](DamageTest& t) { flip(t, "t.adt", 1); }, Outcome::OpenFails, "t.adt"},
    {"table counters", [](DamageTest& t) { flip(t, "t.adt", 33); }, Outcome::OpenFails, "t.adt"},
    {"field descriptor", [](DamageTest& t) { flip(t, "t.adt", 64 + 2); }, Outcome::OpenFails, "t.adt"},
    {"field offset", [](DamageTest& t) { flip(t, "t.adt", 64 + 48 + 36); }, Outcome::OpenFails, "t.adt"},
    {"slot field", [](DamageTest& t) { flip(t, "t.adt", kSlot1 + 5); }, Outcome::ReadFails, "t.adt"},
    {"slot state", [](DamageTest& t) { flip(t, "t.adt", kSlot1); }, Outcome::ReadFails, "t.adt"},
    {"table file foreign", [](DamageTest& t) { foreign(t, "t.adt"); }, Outcome::OpenFails, "t.adt"},
    {"memo file missing", [](DamageTest& t) { std::filesystem::remove(t.path("t.adm")); }, Outcome::OpenFails, "t.adm"},
    {"memo header", [](DamageTest& t) { flip(t, "t.adm", 20); }, Outcome::OpenFails, "t.adm"},
    {"memo file cut short", [](DamageTest& t) { cut(t, "t.adm", 600); }, Outcome::OpenFails, "t.adm"},
    {"memo file foreign", [](DamageTest& t) { foreign(t, "t.adm"); }, Outcome::OpenFails, "t.adm"},
    {"memo text", [](DamageTest& t) { flip(t, "t.adm", 512 + 24 + 3); }, Outcome::ReadFails, "t.adm"},
    {"memo block header", [](DamageTest& t) { flip(t, "t.adm", 512 + 4); }, Outcome::ReadFails, "t.adm"},
    {"index page", [](DamageTest& t) { flip(t, "t.adi", 512 + 40); }, Outcome::Rebuilt, ""},
    {"index page kind", [](DamageTest& t) { flip(t, "t.adi", 1024); }, Outcome::Rebuilt, ""},
    {"index header", [](DamageTest& t) { flip(t, "t.adi", 30); }, Outcome::Rebuilt, ""},
    {"index file cut short", [](DamageTest& t) { cut(t, "t.adi", 1024); }, Outcome::Rebuilt, ""},
    {"index file missing", [](DamageTest& t) { std::filesystem::remove(t.path("t.adi")); }, Outcome::Rebuilt, ""},
    {"index file foreign", [](DamageTest& t) { foreign(t, "t.adi"); }, Outcome::Rebuilt, ""},
    {"index file stale", [](DamageTest& t) { t.writeFile("t.adi", t.readFile("stale.adi")); }, Outcome::Rebuilt, ""},
    {"journal of garbage", [](DamageTest& t) { foreign(t, "t.adt-journal"); }, Outcome::Rebuilt, ""},
    {"journal forged", forgedJournal, Outcome::Rebuilt, ""},
    {"log of garbage", [](DamageTest& t) { foreign(t, "t.adt-log"); }, Outcome::Rebuilt, ""},
};

TEST_F(DamageTest, EachDamagedFileFailsClearlyOrIsRebuilt) {
  FaultyFileSystem fs;
  fs.skipSyncs(true);  // many small tables; durability is the kill test's business
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.what);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    std::vector<std::string> byName, byNumber;
    {
      auto t = createAndOpen("t.adt", sampleDef());
      for (int i = 0; i < 30; ++i) {
        mustAppend(*t, row("row" + std::to_string((i * 7) % 30), 30 - i, i % 2 ? std::string(100 + i, 'm') : ""));
        if (i == 20) std::filesystem::copy_file(path("t.adi"), path("stale.adi"));
      }
      byName = walk(*t, 0);
      byNumber = walk(*t, 1);
    }
    damage.apply(*this);
    auto files = [&] {
      std::vector<std::vector<char>> all;
      for (const char* f : {"t.adt", "t.adm"}) all.push_back(readFile(f));
      return all;
    };
    auto before = files();
    auto opened = Table::open(path("t.adt"), sampleDef().fields);
    switch (damage.outcome) {
      case Outcome::OpenFails: {
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.status().code(), Code::Damaged) << opened.status().message();
        EXPECT_EQ(opened.status().message().rfind(damage.file, 0), 0u) << opened.status().message();
        EXPECT_EQ(files(), before);  // never written
        break;
      }
      case Outcome::ReadFails: {
        ASSERT_TRUE(opened) << opened.status().message();
        Table& t = **opened;
        auto rec = t.read(1);
        EXPECT_EQ(rec.status().code(), Code::Damaged);
        EXPECT_EQ(rec.status().message().rfind(damage.file, 0), 0u) << rec.status().message();
        Status checked = t.verify();
        EXPECT_EQ(checked.code(), Code::Damaged);
        EXPECT_EQ(checked.message().rfind(damage.file, 0), 0u) << checked.message();
        EXPECT_TRUE(t.read(0));  // the rest of the table reads
        EXPECT_EQ(files(), before);
        break;
      }
      case Outcome::Rebuilt: {
        ASSERT_TRUE(opened) << opened.status().message();
        Table& t = **opened;
        // A damaged page is found by the walk that reads it (the header by the open).
        EXPECT_EQ(walk(t, 0), byName);
        EXPECT_EQ(walk(t, 1), byNumber);
        Status checked = t.verify();
        EXPECT_TRUE(checked) << checked.message();
        EXPECT_EQ(readFile("t.adt"), before[0]);
        EXPECT_LT(std::filesystem::file_size(path("t.adt")) + std::filesystem::file_size(path("t.adm")) +
                      std::filesystem::file_size(path("t.adi")),
                  10u << 20);
        break;
      }
    }
  }
}

// An index page that turns bad while the table is open is found by the walk and rebuilt.
TEST_F(DamageTest, IndexDamagedWhileOpenIsRebuiltByTheWalkThatFindsIt) {
  FaultyFileSystem fs;
  fs.skipSyncs(true);
  auto t = createAndOpen("t.adt", sampleDef());
  for (int i = 0; i < 200; ++i) mustAppend(*t, row("n" + std::to_string(i % 37), i));
  std::vector<std::string> expected = walk(*t, 0);
  auto reader = std::move(*Table::open(path("t.adt")));
  // Every tree page (the header page tells how many) gets one byte changed.
  auto index = readFile("t.adi");
  uint32_t pages = format::get32(reinterpret_cast<const uint8_t*>(index.data()) + format::ih::pageCount);
  for (size_t page = 1; page < pages; ++page) index[page * 512 + 3] ^= 0x5a;
  writeFile("t.adi", index);
  EXPECT_EQ(walk(*reader, 0), expected);
  EXPECT_TRUE(reader->verify());
}

}  // namespace
}  // namespace velmor::table::testing
