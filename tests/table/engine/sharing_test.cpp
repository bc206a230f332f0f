// Two handles on one table in one process, as two workstations: a post through one
// between the other's reads. The reader finds the change at a cache fill that happens
// deep inside a memo read or an index step; what it returns must be the rows as they
// are, never a false "damaged" and never a reader used after it was replaced.
#include "engine_fixture.h"
#include "faulty_fs.h"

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
