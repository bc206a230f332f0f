// Posts whose n-th write, sync, truncate or rename fails, for every n: the table stays
// whole, with the row as before (failed post) or as after (reported post).
#include "engine_fixture.h"
#include "faulty_fs.h"

namespace velmor::table::testing {
namespace {

using FaultTest = EngineTest;

struct Post {
  const char* name;
  // Runs the post on a table holding rows "a" (row 0, with a memo) and "b" (row 1).
  Status (*run)(Table&);
  // The rows by name, in index order, after the post.
  std::vector<std::string> after;
};

const Post kPosts[] = {
    {"append with memo", [](Table& t) { return t.append(EngineTest::row("c", 3, std::string(700, 'c'))).status(); },
     {"a", "b", "c"}},
    {"update with key and memo change", [](Table& t) { return t.update(0, EngineTest::row("z", 9, std::string(2000, 'z'))); },
     {"b", "z"}},
    {"remove", [](Table& t) { return t.remove(0); }, {"b"}},
};

// What a fresh handle, on the real file system, finds.
std::vector<std::string> inspect(const std::string& path, std::string& memoOfA) {
  auto t = Table::open(path);
  EXPECT_TRUE(t) << t.status().message();
  if (!t) return {};
  Status checked = (*t)->verify();
  EXPECT_TRUE(checked) << checked.message();
  auto a = (*t)->read(0);
  memoOfA = a ? (*a)[6].text() : "";
  return EngineTest::walk(**t, 0);
}

TEST_F(FaultTest, EveryFailingStepOfAPostLeavesTheRowBeforeOrAfter) {
  for (const Post& post : kPosts)
    for (auto mode : {FaultyFileSystem::FailMode::Once, FaultyFileSystem::FailMode::FromThenOn}) {
      bool reachedTheEnd = false;
      for (int n = 1; !reachedTheEnd && n < 60; ++n) {
        SCOPED_TRACE(std::string(post.name) + (mode == FaultyFileSystem::FailMode::Once ? ", once" : ", from then on") +
                     ", failing operation " + std::to_string(n));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directory(dir_);
        {
          auto t = createAndOpen("t.adt", sampleDef());
          mustAppend(*t, row("a", 1, std::string(300, 'a')));
          mustAppend(*t, row("b", 2));
        }
        Status result;
        {
          FaultyFileSystem fs;
          auto t = Table::open(path("t.adt"));
          ASSERT_TRUE(t);
          fs.failAt(n, mode);
          result = post.run(**t);
          reachedTheEnd = !fs.failed();
          if (mode == FaultyFileSystem::FailMode::Once) {
            // The same handle goes on working after a failed post.
            fs.heal();
            EXPECT_TRUE((*t)->append(row("later", 5)).isOk());
          }
        }
        std::string memoOfA;
        std::vector<std::string> rows = inspect(path("t.adt"), memoOfA);
        rows.erase(std::remove(rows.begin(), rows.end(), "later"), rows.end());
        const std::vector<std::string> before{"a", "b"};
        if (result) {
          EXPECT_EQ(rows, post.after);
        } else if (mode == FaultyFileSystem::FailMode::Once) {
          // The handle put the files back itself.
          EXPECT_EQ(result.code(), Code::IOError) << result.message();
          EXPECT_EQ(rows, before);
          EXPECT_EQ(memoOfA, std::string(300, 'a'));
        } else {
          // A disk that failed for good: the next opener finds the post whole or not at all.
          EXPECT_TRUE(rows == before || rows == post.after) << ::testing::PrintToString(rows);
          if (rows == before) {
            EXPECT_EQ(memoOfA, std::string(300, 'a'));
          }
        }
      }
      EXPECT_TRUE(reachedTheEnd) << post.name;
    }
}

TEST_F(FaultTest, RestructureThatFailsAnywhereKeepsTheOldTable) {
  bool reachedTheEnd = false;
  for (int n = 1; !reachedTheEnd && n < 40; ++n) {
    SCOPED_TRACE("failing operation " + std::to_string(n));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    {
      auto t = createAndOpen("t.adt", sampleDef());
      mustAppend(*t, row("a", 1, "memo"));
    }
    Status result;
    {
      FaultyFileSystem fs;
      fs.failAt(n, FaultyFileSystem::FailMode::Once);
      result = restructure(path("t.adt"), "DFDate,date,4,", "", "");
      reachedTheEnd = !fs.failed();
    }
    auto t = Table::open(path("t.adt"));
    ASSERT_TRUE(t) << t.status().message();
    EXPECT_TRUE((*t)->verify());
    // Done or not done, never half: a restructure that failed after its new files were
    // complete is finished by the open.
    if (result) {
      EXPECT_GE((*t)->fieldIndex("DFDate"), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(path("t.adt~restructure")));
    EXPECT_EQ((*(*t)->read(0))[6].text(), "memo");
  }
  EXPECT_TRUE(reachedTheEnd);
}

}  // namespace
}  // namespace velmor::table::testing
