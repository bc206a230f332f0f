// Two handles on one table in one process, as two workstations: a post through one
// between the other's reads. The reader finds the change at a cache fill that happens
// deep inside a memo read or an index step; what it returns must be the rows as they
// are, never a false "damaged" and never a reader used after it was replaced.
#include <functional>

#include "engine_fixture.h"
#include "faulty_fs.h"
#include "table/file.h"
#include "table/format.h"

namespace velmor::table::testing {
namespace {

using SharingTest = EngineTest;

TEST_F(SharingTest, MemoReadAfterAnotherHandlePostedReadsTheText) {
  FaultyFileSystem fs;
  fs.skipSyncs(true);
  auto writer = createAndOpen("t.adt", sampleDef());
  // Row 0's text fills the memo file's first cache blocks; row 1's text lies past them.
  const std::string first(5000, 'a'), second(300, 'b');
  RowId a = mustAppend(*writer, row("a", 1, first));
  RowId b = mustAppend(*writer, row("b", 2, second));
  auto reader = std::move(*Table::open(path("t.adt")));
  ASSERT_EQ((*reader->read(a))[6].text(), first);

  ASSERT_TRUE(writer->update(a, row("a2", 1, first)));  // the change counter moves
  auto text = reader->read(b);                         // slot cached, memo block not
  ASSERT_TRUE(text) << text.status().message();
  EXPECT_EQ((*text)[6].text(), second);
  EXPECT_EQ((*reader->read(a))[0].text(), "a2");  // and the reader sees the post now
}

TEST_F(SharingTest, IndexWalkAcrossAnotherHandlesPostsSeesEveryRowOnce) {
  FaultyFileSystem fs;
  fs.skipSyncs(true);
  // Wide keys: few per page, so the walk crosses many pages and cache blocks.
  TableDef def{{{"Key", FieldType::Character, 120}}, {{"BYKEY", {"Key"}}}};
  auto writer = createAndOpen("t.adt", def);
  auto name = [](int i) {
    std::string n = std::to_string(i);
    return std::string(4 - n.size(), '0') + n;
  };
  for (int i = 0; i < 300; i += 2) mustAppend(*writer, Record{Value(name(i))});
  auto reader = std::move(*Table::open(path("t.adt")));

  // The reader walks forward; after every tenth step the writer adds a row behind the
  // reader's position and one ahead of it.
  std::vector<std::string> seen;
  int added = 0;
  for (auto r = reader->first(0); r; r = reader->next(0, *r)) {
    auto rec = reader->read(*r);
    ASSERT_TRUE(rec) << rec.status().message();
    seen.push_back((*rec)[0].text());
    if (seen.size() % 10 == 0 && added < 20) {
      mustAppend(*writer, Record{Value(name(2 * added + 1))});
      mustAppend(*writer, Record{Value(name(299 - 2 * added))});
      ++added;
    }
    ASSERT_LT(seen.size(), 1000u);
  }
  // In order, each once, every row that was there at the start. (Without a sync the
  // walk goes on in the view its cache holds, so rows added ahead may or may not come.)
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
  for (int i = 0; i < 300; i += 2) EXPECT_TRUE(std::binary_search(seen.begin(), seen.end(), name(i))) << i;
  ASSERT_TRUE(reader->sync());
  EXPECT_EQ(walk(*reader, 0).size(), 150u + 2 * added);
  EXPECT_TRUE(reader->verify());
}

std::string show(const Value& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) return "-";
        else if constexpr (std::is_same_v<T, std::string>)
          return x.size() <= 24 ? "'" + x + "'" : "'" + x.substr(0, 8) + "..." + x.substr(x.size() - 8) + "'";
        else if constexpr (std::is_same_v<T, Date>) return "d" + std::to_string(x.day);
        else if constexpr (std::is_same_v<T, Time>) return "t" + std::to_string(x.msecs);
        else return std::to_string(x);
      },
      v.storage());
}

// What a handle shows of a table: every row in stored order and in each tag's order,
// with every field and the memo text (a row that fails its checks shows the message).
std::vector<std::string> contents(Table& t) {
  std::vector<std::string> out;
  for (int tag = -1; tag < static_cast<int>(t.indexes().size()); ++tag) {
    out.push_back("tag " + std::to_string(tag));
    for (auto r = t.first(tag); r; r = t.next(tag, *r)) {
      auto rec = t.read(*r);
      std::string line = std::to_string(*r) + ":";
      if (!rec) line += "<" + rec.status().message() + ">";
      else
        for (const Value& v : *rec) line += " " + show(v);
      out.push_back(line);
    }
    if (!t.walkStatus()) out.push_back("<" + t.walkStatus().message() + ">");
  }
  return out;
}

// Another handle's posts: the reader drops only the cache blocks they wrote, as the log
// tells, and everything when the log cannot tell (checkpointed since its last look, a
// file grown). Either way it then shows what a new handle shows, and a slot in a block
// a post wrote is checked again when read (here damaged on disk after the post).
TEST_F(SharingTest, ReaderKeepsTheBlocksOtherPostsDidNotWriteAndRereadsTheOthers) {
  constexpr RowId kKept = 207, kChanged = 390, kAppended = 400;  // kKept lies blocks away
  auto memo = [](int i, char c) { return std::string(300, c) + std::to_string(i); };
  struct Case {
    const char* what;
    std::function<void(Table&)> post;
    RowId written;  // a slot the post writes: the one before it is damaged on disk
    bool keeps;     // the kept row's block is still cached
  };
  const Case cases[] = {
      {"update of a row's key and memo",
       [&](Table& w) { ASSERT_TRUE(w.update(kChanged, row("changed", 7, memo(1, 'x')))); }, kChanged, true},
      {"append", [&](Table& w) { mustAppend(w, row("appended", 8, memo(2, 'y'))); }, kAppended, true},
      {"remove", [&](Table& w) { ASSERT_TRUE(w.remove(kChanged)); }, kChanged, true},
      // Moves the key of the reader's last index step within its leaf page.
      {"append just before the reader's place in an index", [&](Table& w) { mustAppend(w, row("r1206a", 5)); },
       kAppended, true},
      {"several posts",
       [&](Table& w) {
         ASSERT_TRUE(w.update(kChanged, row("changed", 7)));
         mustAppend(w, row("appended", 8, memo(3, 'z')));
         ASSERT_TRUE(w.update(kChanged, row("again", 9, memo(4, 'w'))));
       },
       kChanged, true},
      {"posts past a checkpoint",
       [&](Table& w) {
         for (int i = 0; i < 70; ++i) ASSERT_TRUE(w.update(kChanged, row("n" + std::to_string(i), i, memo(i, 'v'))));
       },
       kChanged, false},
      {"a batch that grows the files",
       [&](Table& w) {
         std::vector<Record> rows;
         for (int i = 0; i < 6000; ++i) rows.push_back(row("g" + std::to_string(i), i, memo(i, 'g')));
         ASSERT_TRUE(w.appendBatch(rows));
         ASSERT_TRUE(w.update(kChanged, row("changed", 7)));
       },
       kChanged, false},
  };
  FaultyFileSystem fs;
  fs.skipSyncs(true);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = "t" + std::to_string(++n) + ".adt";
    auto writer = createAndOpen(file, sampleDef());
    std::vector<Record> rows;
    for (int i = 0; i < 400; ++i) rows.push_back(row("r" + std::to_string(1000 + i), i, memo(i, 'a')));
    ASSERT_TRUE(writer->appendBatch(rows));
    auto reader = std::move(*Table::open(path(file)));
    contents(*reader);  // everything cached and checked
    ASSERT_EQ(reader->seekAtOrAfter(0, {Value("r1207")}), kKept);
    const uint64_t indexFile = posixFileSystem().identityOf(path("t" + std::to_string(n) + ".adi"));

    c.post(*writer);
    auto adt = readFile(file);
    auto u32 = [&](size_t at) { return format::get32(reinterpret_cast<const uint8_t*>(&adt[at])); };
    const uint64_t header = u32(format::th::headerSize), slot = u32(format::th::slotSize);
    const uint64_t kept = header + kKept * slot, written = header + c.written * slot;
    ASSERT_LT(kept / 4096 + 1, written / 4096);  // blocks apart
    const uint64_t flip = written - 5;  // in the slot before, in the cache block of the one written
    ASSERT_EQ(flip / 4096, written / 4096);
    adt[flip] = static_cast<char>(adt[flip] ^ 0x5a);
    writeFile(file, adt);

    ASSERT_TRUE(reader->sync());
    fs.clearReads();
    ASSERT_TRUE(reader->read(kKept));
    EXPECT_EQ(fs.wasRead(file, kept, slot), !c.keeps);
    // The next step by name goes on from the right place, without the index rebuilt.
    EXPECT_EQ(reader->next(0, kKept), kKept + 1);
    EXPECT_EQ(posixFileSystem().identityOf(path("t" + std::to_string(n) + ".adi")), indexFile);
    auto damaged = reader->read(c.written - 1);
    EXPECT_EQ(damaged.status().code(), Code::Damaged);
    EXPECT_NE(damaged.status().message().find(file), std::string::npos) << damaged.status().message();
    auto fresh = std::move(*Table::open(path(file)));
    EXPECT_EQ(contents(*reader), contents(*fresh));
  }
}

// The second handle's view is stale (it saw the table empty): the check is made again
// under the write lock, so only the first handle's row is stored.
TEST_F(SharingTest, AppendIfEmptyStoresOneRowWhateverEachHandleLastSaw) {
  auto first = createAndOpen("t.adt", sampleDef());
  auto second = std::move(*Table::open(path("t.adt")));
  ASSERT_EQ(second->rowCount(), 0u);
  auto stored = first->appendIfEmpty(row("one", 1));
  ASSERT_TRUE(stored) << stored.status().message();
  EXPECT_EQ(*stored, std::optional<RowId>(0));
  auto again = second->appendIfEmpty(row("two", 2));
  ASSERT_TRUE(again) << again.status().message();
  EXPECT_EQ(*again, std::nullopt);
  ASSERT_TRUE(second->sync());
  EXPECT_EQ(walk(*second, -1), std::vector<std::string>{"one"});
}

}  // namespace
}  // namespace velmor::table::testing
