// Two processes on one table: row locks, the open lock, the autoincrement counter, and a
// writer killed at random instants.
#include <map>
#include <random>
#include <set>
#include <thread>

#include "engine_fixture.h"
#include "helper_process.h"

namespace velmor::table::testing {
namespace {

using ProcessTest = EngineTest;

TEST_F(ProcessTest, RowLockedByAnotherProcessFailsAtOnceUntilReleased) {
  auto t = createAndOpen("t.adt", sampleDef());
  RowId a = mustAppend(*t, row("a", 1));
  RowId b = mustAppend(*t, row("b", 2));
  HelperProcess other({"lock", path("t.adt"), std::to_string(a)});
  ASSERT_EQ(other.readLine(), "locked");
  auto started = std::chrono::steady_clock::now();
  Status s = t->lockRow(a);
  EXPECT_EQ(s.code(), Code::Locked) << s.message();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));  // no waiting
  EXPECT_EQ(t->update(a, row("x", 1)).code(), Code::Locked);
  EXPECT_EQ(t->remove(a).code(), Code::Locked);
  EXPECT_TRUE(t->lockRow(b));  // other rows stay free
  EXPECT_TRUE(t->update(b, row("b2", 2)));
  other.closeInput();
  EXPECT_EQ(other.wait(), 0);
  EXPECT_TRUE(t->lockRow(a));
  EXPECT_EQ(t->read(a)->at(0).text(), "a");
}

TEST_F(ProcessTest, RestructureRefusedWhileAnotherProcessHasTheTableOpen) {
  ASSERT_TRUE(Table::create(path("t.adt"), sampleDef()));
  auto before = readFile("t.adt");
  {
    HelperProcess other({"hold", path("t.adt")});
    ASSERT_EQ(other.readLine(), "open");
    EXPECT_TRUE(isTableOpen(path("t.adt")));
    Status s = restructure(path("t.adt"), "DFDate,date,4,", "", "");
    EXPECT_EQ(s.code(), Code::InUse) << s.message();
    EXPECT_EQ(readFile("t.adt"), before);
    other.closeInput();
    EXPECT_EQ(other.wait(), 0);
  }
  EXPECT_FALSE(isTableOpen(path("t.adt")));
  EXPECT_TRUE(restructure(path("t.adt"), "DFDate,date,4,", "", ""));
}

TEST_F(ProcessTest, AppendsOfSeveralProcessesGetDistinctAutoincrementValues) {
  auto t = createAndOpen("t.adt", sampleDef());
  std::vector<std::unique_ptr<HelperProcess>> others;
  for (int i = 0; i < 3; ++i) others.push_back(std::make_unique<HelperProcess>(std::vector<std::string>{"append", path("t.adt"), "40"}));
  std::set<int> seen;
  for (int i = 0; i < 40; ++i) {
    RowId id = mustAppend(*t, row("parent", i));
    seen.insert((*t->read(id))[2].integer());
  }
  for (auto& other : others) {
    for (const std::string& line : other->remainingLines()) {
      ASSERT_EQ(line.find("failed"), std::string::npos) << line;
      EXPECT_TRUE(seen.insert(std::stoi(line)).second) << "value given twice: " << line;
    }
    EXPECT_EQ(other->wait(), 0);
  }
  EXPECT_EQ(seen.size(), 160u);
  EXPECT_EQ(*seen.begin(), 1);
  EXPECT_EQ(*seen.rbegin(), 160);
  ASSERT_TRUE(t->sync());
  EXPECT_EQ(t->rowCount(), 160u);
  EXPECT_TRUE(t->verify());
}

// A child posts in a loop and is killed at a random instant, many times. After each kill
// the table must open, pass every check, hold every post the child saw return, and show
// the post in flight either whole or not at all.
TEST_F(ProcessTest, WriterKilledAtRandomInstantsLeavesEveryPostWholeOrAbsent) {
  ASSERT_TRUE(Table::create(path("t.adt"), sampleDef()));
  // A handle that stays open throughout, as another workstation's would: it must find
  // and roll back what a killed writer left when it next looks.
  auto watcher = std::move(*Table::open(path("t.adt")));
  std::mt19937 rng(20261215);
  std::map<int, int> model;  // seq -> version, as verified after the previous kill
  int killsMidPost = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    HelperProcess child({"post", path("t.adt"), std::to_string(round)});
    std::string first = child.readLine();
    ASSERT_EQ(first.rfind("begin", 0), 0u) << first;
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
    child.kill();
    child.wait();
    std::vector<std::string> lines = child.remainingLines();
    lines.insert(lines.begin(), first);

    // What the child saw return, and the one post that may be in flight.
    std::map<int, int> expected = model;
    std::string inFlight;
    for (const std::string& line : lines) {
      std::istringstream in(line);
      std::string word, op;
      int seq = 0, version = 0;
      in >> word >> op >> seq >> version;
      if (word == "begin") {
        inFlight = line;
      } else if (word == "done") {
        inFlight.clear();
        if (op == "update") expected[seq] = version;
        if (op == "remove") expected.erase(seq);
      }
    }
    killsMidPost += !inFlight.empty();

    if (round % 2) {
      ASSERT_TRUE(watcher->sync());
      Status seen = watcher->verify();
      ASSERT_TRUE(seen) << seen.message();
    }
    auto opened = Table::open(path("t.adt"));
    ASSERT_TRUE(opened) << opened.status().message();
    Table& t = **opened;
    Status checked = t.verify();
    ASSERT_TRUE(checked) << checked.message();
    auto journal = readFile("t.adt-journal");  // settled or rolled back: cleared
    EXPECT_TRUE(journal.size() < 4 || std::string(journal.data(), 4) != "VADJ");
    std::map<int, int> found;
    for (auto r = t.first(-1); r; r = t.next(-1, *r)) {
      auto rec = t.read(*r);
      ASSERT_TRUE(rec) << rec.status().message();
      int seq = (*rec)[2].integer(), version = (*rec)[1].integer();
      int describes = version == 0 ? 0 : seq;  // a fresh append is written as row 0, version 0
      // Slot and memo always from the same post.
      EXPECT_EQ((*rec)[0].text(), "n" + std::to_string(describes) + "v" + std::to_string(version));
      EXPECT_EQ((*rec)[6].text(), helperMemo(describes, version)) << "seq " << seq;
      found[seq] = version;
    }
    // Rows the child saw committed are there as committed, apart from the post in flight.
    std::istringstream in(inFlight);
    std::string word, op;
    int flightSeq = -1, flightVersion = -1;
    in >> word >> op >> flightSeq >> flightVersion;
    for (auto& [seq, version] : expected) {
      if (op == "update" && seq == flightSeq) {
        ASSERT_TRUE(found.count(seq));
        EXPECT_TRUE(found[seq] == version || found[seq] == flightVersion) << seq;
      } else if (op == "remove" && seq == flightSeq) {
        EXPECT_TRUE(!found.count(seq) || found[seq] == version) << seq;
      } else {
        ASSERT_TRUE(found.count(seq)) << "committed row " << seq << " lost";
        EXPECT_EQ(found[seq], version) << seq;
      }
    }
    for (auto& [seq, version] : found) {
      if (expected.count(seq)) continue;
      // Only a fresh append (version 0 before its first update) may be new.
      bool fresh = version == 0 || (op == "update" && seq == flightSeq && version == flightVersion);
      EXPECT_TRUE(fresh) << "row " << seq << " appeared from nowhere";
    }
    model = found;
  }
  EXPECT_GT(killsMidPost, 10);  // most kills must land inside a post to mean anything
}

}  // namespace
}  // namespace velmor::table::testing
