// Appending many rows in one post: placement, counters and indexes as for single
// appends, and a writer killed mid-batch leaving each batch whole or absent.
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "engine_fixture.h"
#include "helper_process.h"

namespace velmor::table::testing {
namespace {

using BatchTest = EngineTest;

TEST_F(BatchTest, ABatchPlacesItsRowsInOrderReusingFreeSlotsAndIndexesThem) {
  auto t = createAndOpen("t.adt", sampleDef());
  RowId a = mustAppend(*t, row("a", 5));
  RowId b = mustAppend(*t, row("b", 5));
  mustAppend(*t, row("c", 5));
  ASSERT_TRUE(t->remove(b));
  ASSERT_TRUE(t->remove(a));

  std::vector<Record> rows;
  for (int i = 0; i < 300; ++i) rows.push_back(row("n" + std::to_string(1000 + i), 300 - i, i % 3 ? "" : "memo " + std::to_string(i)));
  auto placed = t->appendBatch(rows);
  ASSERT_TRUE(placed) << placed.status().message();
  ASSERT_EQ(placed->size(), rows.size());
  EXPECT_EQ((*placed)[0], a);  // the free slots first, most recently freed first
  EXPECT_EQ((*placed)[1], b);
  for (size_t i = 0; i < rows.size(); ++i) {
    auto rec = t->read((*placed)[i]);
    ASSERT_TRUE(rec);
    EXPECT_EQ((*rec)[0], rows[i][0]);
    EXPECT_EQ((*rec)[6], rows[i][6]);
    EXPECT_EQ((*rec)[2].integer(), static_cast<int>(4 + i));  // autoincrement continues
  }
  EXPECT_EQ(t->rowCount(), 301u);
  ASSERT_TRUE(t->verify());
  std::vector<std::string> byName = walk(*t, 0);
  EXPECT_EQ(byName.front(), "c");
  EXPECT_EQ(byName[1], "n1000");

  auto empty = t->appendBatch({});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // A row that does not fit its table fails the whole batch: nothing is written.
  std::vector<Record> bad = {row("x", 1), Record{Value(int32_t(1))}};
  EXPECT_FALSE(t->appendBatch(bad));
  EXPECT_EQ(t->rowCount(), 301u);
  ASSERT_TRUE(t->verify());
}

std::string batchMemo(int batch, int i) { return std::string(static_cast<size_t>((batch * 31 + i * 7) % 900), char('a' + i % 26)); }

// A child appends batches in a loop and is killed at a random instant, several times.
// After each kill the table must open and pass every check, hold every batch the child
// saw return, and hold the batch in flight either whole or not at all.
TEST_F(BatchTest, WriterKilledMidBatchLeavesEachBatchWholeOrAbsent) {
  ASSERT_TRUE(Table::create(path("t.adt"), sampleDef()));
  constexpr int kSize = 200;
  std::mt19937 rng(20261215);
  std::map<std::string, int> committed;  // earlier rounds' batch names -> rows
  int killsMidBatch = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string prefix = "r" + std::to_string(round);
    HelperProcess child({"batch", path("t.adt"), std::to_string(kSize), prefix});
    std::string first = child.readLine();
    ASSERT_EQ(first.rfind("begin", 0), 0u) << first;
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 40000));
    child.kill();
    child.wait();
    std::vector<std::string> lines = child.remainingLines();
    lines.insert(lines.begin(), first);
    std::set<int> done;
    int inFlight = 0;
    for (const std::string& line : lines) {
      std::istringstream in(line);
      std::string word;
      int k = 0;
      in >> word >> k;
      if (word == "begin") inFlight = k;
      if (word == "done") done.insert(k), inFlight = 0;
    }
    killsMidBatch += inFlight != 0;

    auto opened = Table::open(path("t.adt"));
    ASSERT_TRUE(opened) << opened.status().message();
    Table& t = **opened;
    Status checked = t.verify();
    ASSERT_TRUE(checked) << checked.message();
    std::map<std::string, int> earlier;
    std::map<int, std::vector<int>> found;  // this round's batch -> row numbers
    for (auto r = t.first(-1); r; r = t.next(-1, *r)) {
      auto rec = t.read(*r);
      ASSERT_TRUE(rec) << rec.status().message();
      const std::string name = (*rec)[0].text();
      const size_t b = name.find('b');
      ASSERT_NE(b, std::string::npos) << name;
      if (name.substr(0, b) != prefix) {
        ++earlier[name];
        continue;
      }
      const int k = std::stoi(name.substr(b + 1));
      const int i = (*rec)[1].integer();
      EXPECT_EQ((*rec)[6].text(), batchMemo(k, i)) << name << " row " << i;
      found[k].push_back(i);
    }
    for (int k : done) EXPECT_EQ(found[k].size(), static_cast<size_t>(kSize)) << "committed batch " << k;
    for (auto& [k, rows] : found) {
      EXPECT_TRUE(done.count(k) || k == inFlight) << "batch " << k << " appeared from nowhere";
      EXPECT_EQ(rows.size(), static_cast<size_t>(kSize)) << "batch " << k << " is partly there";
    }
    // Earlier rounds' batches stay as they were found then.
    EXPECT_EQ(earlier, committed);
    for (auto& [k, rows] : found) committed[prefix + "b" + std::to_string(k)] = static_cast<int>(rows.size());
  }
  EXPECT_GT(killsMidBatch, 4);  // most kills must land inside a batch to mean anything
}

}  // namespace
}  // namespace velmor::table::testing
