// A cursor call is one read session: the read lock, once a read inside it takes it, is
// kept to the end of the call. The rows are those of single reads, the headers are read
// once per call, and another process's post waits for the call and then gets in.
#include <thread>

#include "engine_fixture.h"
#include "faulty_fs.h"
#include "helper_process.h"
#include "table/format.h"

namespace velmor::table::testing {
namespace {

using SessionTest = EngineTest;

constexpr int kRows = 3000;  // with their memos, hundreds of cache blocks

// Every other row is named "open"; the Number of row i is i.
void fillTable(EngineTest& test, const std::string& file) {
  auto t = test.createAndOpen(file, EngineTest::sampleDef());
  std::vector<Record> rows;
  for (int i = 0; i < kRows; ++i)
    rows.push_back(EngineTest::row(i % 2 ? "open" : "done", i, std::string(100 + i % 300, 'x')));
  ASSERT_TRUE(t->appendBatch(rows));
}

Cursor openRows(Table& t) {
  Cursor c(t);
  EXPECT_TRUE(c.setIndex("BYNUMBER"));
  auto f = Filter::compile("Name = 'open'", t.fields(), DateOrder::MonthFirst);
  EXPECT_TRUE(f) << f.status().message();
  c.setFilter(std::move(*f));
  return c;
}

TEST_F(SessionTest, ACursorCallReadsTheHeadersOnceAndSeesTheRowsOfSingleReads) {
  FaultyFileSystem fs;
  fs.skipSyncs(true);
  fillTable(*this, "t.adt");
  // The rows as single reads outside any cursor call see them, on a handle of their own.
  std::vector<int32_t> expected;
  {
    auto single = std::move(*Table::open(path("t.adt")));
    for (auto r = single->first(1); r; r = single->next(1, *r)) {
      auto rec = single->read(*r);
      ASSERT_TRUE(rec) << rec.status().message();
      if ((*rec)[0].text() == "open") expected.push_back((*rec)[1].integer());
    }
  }
  ASSERT_EQ(expected.size(), size_t{kRows / 2});

  auto t = std::move(*Table::open(path("t.adt")));  // nothing cached
  Cursor c = openRows(*t);
  fs.clearReads();
  EXPECT_EQ(c.count(), uint32_t(kRows / 2));
  ASSERT_TRUE(c.status()) << c.status().message();
  // Every read of the count past the first one went to the files without a look at the
  // table header or the log header of its own.
  EXPECT_EQ(fs.readsOf("t.adt", 0, format::kTableFixedHeader), 1);
  EXPECT_EQ(fs.readsOf("t.adt-log", 0, 64), 1);

  std::vector<int32_t> walked;
  for (bool ok = c.first(); ok; ok = c.next()) {
    walked.push_back(c.record()[1].integer());
    EXPECT_EQ(c.record()[6].text(), std::string(100 + walked.back() % 300, 'x'));
  }
  ASSERT_TRUE(c.status()) << c.status().message();
  EXPECT_EQ(walked, expected);

  // Another handle's post between two calls is seen by the next one.
  auto other = std::move(*Table::open(path("t.adt")));
  ASSERT_TRUE(other->update(1, row("done", 1)));
  EXPECT_EQ(c.count(), uint32_t(kRows / 2 - 1));
  ASSERT_TRUE(c.first());
  EXPECT_EQ(c.record()[1].integer(), 3);
}

// The count holds the read lock from its first read to its end; a writer that comes
// meanwhile waits (a post waits up to 3 s for the lock) and posts once the count returned.
TEST_F(SessionTest, AWriterThatComesDuringACountPostsWhenTheCountReturns) {
  FaultyFileSystem fs;
  fs.skipSyncs(true);
  fillTable(*this, "t.adt");
  auto t = std::move(*Table::open(path("t.adt")));
  Cursor c = openRows(*t);
  std::unique_ptr<HelperProcess> writer;
  bool postedDuringTheCount = false;
  fs.onRead = [&](const FaultyFileSystem::Read& read) {
    if (read.file != "t.adt" || read.offset < 4096) return;
    if (!writer) {
      // A read of rows: the count holds the lock. The writer opens the table and waits.
      writer = std::make_unique<HelperProcess>(std::vector<std::string>{"append", path("t.adt"), "1"});
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    if (!writer->readLine(1).empty()) postedDuringTheCount = true;
  };
  EXPECT_EQ(c.count(), uint32_t(kRows / 2));
  fs.onRead = nullptr;
  ASSERT_TRUE(writer);
  EXPECT_FALSE(postedDuringTheCount);
  const std::string line = writer->readLine();
  EXPECT_EQ(line, std::to_string(kRows + 1));  // its autoincrement value, not "failed ..."
  EXPECT_EQ(writer->wait(), 0);
  ASSERT_TRUE(t->sync());
  EXPECT_EQ(t->rowCount(), uint32_t(kRows + 1));
}

}  // namespace
}  // namespace velmor::table::testing
