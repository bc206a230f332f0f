// The redo log: a writer killed at each step of a post or of a checkpoint, files that
// lost what was written since the last checkpoint (a power loss), a torn last record,
// and processes posting (and checkpointing) while another one reads.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "engine_fixture.h"
#include "faulty_fs.h"
#include "helper_process.h"
#include "table/format.h"

namespace velmor::table::testing {
namespace {

using RedoLogTest = EngineTest;

// Runs `work` in a child process; its exit status (FaultyFileSystem::kDiedStatus when it
// died at the armed operation). The child ends as a killed one would: `work` leaves its
// handles open (released, never destroyed), so nothing is closed or checkpointed.
int inChild(const std::function<int()>& work) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) std::_Exit(work());  // no destructor runs: nothing is closed or synced
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Rows "a" (with a memo) and "b" follow this many others, so that their slots lie apart
// from the table header and a post writes the data file in more than one piece.
constexpr RowId kA = 30;
// 20 characters, 40 bytes: more than the Name field's slot holds.
const std::string kLongName = "ωωωωωωωωωωωωωωωωωωωω";

struct Step {
  const char* name;
  // Runs on a table holding "a" (row kA, with a memo) and "b" (row kA + 1) after the
  // fillers, arming the kill at operation n; 0 when it returned.
  std::function<int(std::unique_ptr<Table>&, FaultyFileSystem&, int n)> run;
  std::vector<std::string> before, after;  // rows by name, if it died / when it returned
};

int postArmed(std::unique_ptr<Table>& t, FaultyFileSystem& fs, int n, const std::function<Status(Table&)>& post) {
  fs.failAt(n, FaultyFileSystem::FailMode::Die);
  return post(*t) ? 0 : 1;
}

const std::vector<Step>& steps() {
  static const std::vector<Step> list = {
      {"append with memo",
       [](std::unique_ptr<Table>& t, FaultyFileSystem& fs, int n) {
         return postArmed(t, fs, n, [](Table& x) { return x.append(EngineTest::row("c", 3, std::string(700, 'c'))).status(); });
       },
       {"a", "b"},
       {"a", "b", "c"}},
      {"update with key and memo change",
       [](std::unique_ptr<Table>& t, FaultyFileSystem& fs, int n) {
         return postArmed(t, fs, n, [](Table& x) { return x.update(kA, EngineTest::row("z", 9, std::string(2000, 'z'))); });
       },
       {"a", "b"},
       {"b", "z"}},
      // Names too long for their slot: the text goes to a memo block in the same post.
      {"append with a name in a memo block",
       [](std::unique_ptr<Table>& t, FaultyFileSystem& fs, int n) {
         return postArmed(t, fs, n, [](Table& x) { return x.append(EngineTest::row(kLongName, 3)).status(); });
       },
       {"a", "b"},
       {"a", "b", kLongName}},
      {"update of a name into a memo block",
       [](std::unique_ptr<Table>& t, FaultyFileSystem& fs, int n) {
         return postArmed(t, fs, n, [](Table& x) { return x.update(kA + 1, EngineTest::row(kLongName, 2)); });
       },
       {"a", "b"},
       {"a", kLongName}},
      {"remove", [](std::unique_ptr<Table>& t, FaultyFileSystem& fs, int n) { return postArmed(t, fs, n, [](Table& x) { return x.remove(kA); }); },
       {"a", "b"},
       {"b"}},
      // A post that returned, then the checkpoint of the last handle to close.
      {"checkpoint at close",
       [](std::unique_ptr<Table>& t, FaultyFileSystem& fs, int n) {
         if (!t->append(EngineTest::row("c", 3, "memo of c"))) return 1;
         fs.failAt(n, FaultyFileSystem::FailMode::Die);
         t.reset();  // the checkpoint
         return 0;
       },
       {"a", "b", "c"},
       {"a", "b", "c"}},
  };
  return list;
}

TEST_F(RedoLogTest, KilledAtEveryStepOfAPostOrCheckpointLeavesItWholeOrAbsent) {
  for (const Step& step : steps())
    for (bool watched : {false, true}) {
      if (watched && std::string(step.name) == "checkpoint at close") continue;  // no checkpoint while watched
      bool reachedTheEnd = false;
      for (int n = 1; !reachedTheEnd && n < 60; ++n) {
        SCOPED_TRACE(std::string(step.name) + (watched ? ", watched" : "") + ", killed at operation " + std::to_string(n));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directory(dir_);
        {
          auto t = createAndOpen("t.adt", sampleDef());
          for (RowId i = 0; i < kA; ++i) mustAppend(*t, row("0" + std::to_string(100 + i), 0));
          mustAppend(*t, row("a", 1, std::string(300, 'a')));
          mustAppend(*t, row("b", 2));
        }
        // Another workstation's handle, open throughout: it replays what the killed
        // writer left as soon as it reads.
        std::unique_ptr<Table> watcher = watched ? std::move(*Table::open(path("t.adt"))) : nullptr;
        // The rows by name apart from the fillers (named by digits, they sort first).
        auto named = [](Table& t) {
          std::vector<std::string> rows = walk(t, 0);
          rows.erase(rows.begin(), rows.begin() + std::min<size_t>(kA, rows.size()));
          return rows;
        };
        if (watcher) {
          ASSERT_EQ(named(*watcher), step.before);
        }
        const int status = inChild([&] {
          auto* fs = new FaultyFileSystem;  // before the open, so that it sees every file
          auto t = Table::open(path("t.adt"));
          if (!t) return 2;
          const int result = step.run(*t, *fs, n);
          t->release();
          return result;
        });
        ASSERT_TRUE(status == 0 || status == FaultyFileSystem::kDiedStatus) << status;
        reachedTheEnd = status == 0;
        auto check = [&](Table& t) {
          ASSERT_TRUE(t.sync());
          Status verified = t.verify();
          ASSERT_TRUE(verified) << verified.message();
          const std::vector<std::string> rows = named(t);
          ASSERT_EQ(walk(t, 0).size(), kA + rows.size());
          if (status == 0) {
            EXPECT_EQ(rows, step.after);
          } else {
            EXPECT_TRUE(rows == step.before || rows == step.after) << ::testing::PrintToString(rows);
          }
          if (rows.front() == "a") {
            EXPECT_EQ((*t.read(kA))[6].text(), std::string(300, 'a'));
          }
        };
        if (watcher) {
          // A cursor call first: it reads in one session, which writes in place what the
          // killed writer committed before it reads the files.
          Cursor c(*watcher);
          ASSERT_TRUE(c.setIndex("BYNAME"));
          std::vector<std::string> rows;
          for (bool ok = c.first(); ok; ok = c.next()) rows.push_back(c.record()[0].text());
          ASSERT_TRUE(c.status()) << c.status().message();
          ASSERT_GE(rows.size(), size_t{kA});
          rows.erase(rows.begin(), rows.begin() + kA);
          if (status == 0) {
            EXPECT_EQ(rows, step.after);
          } else {
            EXPECT_TRUE(rows == step.before || rows == step.after) << ::testing::PrintToString(rows);
          }
          check(*watcher);
        }
        {
          auto t = Table::open(path("t.adt"));
          ASSERT_TRUE(t) << t.status().message();
          check(**t);
        }
        watcher.reset();
        auto alone = Table::open(path("t.adt"));
        ASSERT_TRUE(alone) << alone.status().message();
        check(**alone);
      }
      EXPECT_TRUE(reachedTheEnd);
    }
}

// The files as a power loss can leave them: without what was written since the last
// checkpoint (the writes in place are never synced by a post), the log as synced.
TEST_F(RedoLogTest, FilesThatLostTheirUnsyncedWritesAreMadeWholeFromTheLog) {
  struct Case {
    const char* name;
    bool filesBeforeC;  // else before d
    bool tearD;         // d's record never synced whole: its post never returned
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"files without the last post", false, false, {"a", "c", "d"}},
      {"files without any post since the checkpoint", true, false, {"a", "c", "d"}},
      {"last record torn, files without it", false, true, {"a", "b", "c"}},
  };
  const char* const kFiles[] = {"t.adt", "t.adm", "t.adi"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    {
      auto t = createAndOpen("t.adt", sampleDef());
      mustAppend(*t, row("a", 1, std::string(300, 'a')));
      mustAppend(*t, row("b", 2));
    }
    auto snapshot = [&] {
      for (const char* f : kFiles) writeFile(std::string(f) + ".saved", readFile(f));
    };
    ASSERT_EQ(inChild([&] {
                auto t = Table::open(path("t.adt"));
                if (!t) return 2;
                if (c.filesBeforeC) snapshot();
                if (!(*t)->append(row("c", 3, std::string(900, 'c')))) return 1;
                if (!c.filesBeforeC) snapshot();
                if (!(*t)->update(1, row("d", 4, "memo of d"))) return 1;
                t->release();
                return 0;
              }),
              0);
    for (const char* f : kFiles) writeFile(f, readFile(std::string(f) + ".saved"));
    if (c.tearD) {
      std::vector<char> log = readFile("t.adt-log");
      ASSERT_GT(log.size(), 512u);
      uint64_t end = 0;
      for (int i = 7; i >= 0; --i) end = (end << 8) | static_cast<unsigned char>(log[40 + i]);
      ASSERT_LE(end, log.size());
      std::fill(log.begin() + static_cast<long>(end) - 16, log.begin() + static_cast<long>(end), 0);
      writeFile("t.adt-log", log);
    }
    auto t = Table::open(path("t.adt"));
    ASSERT_TRUE(t) << t.status().message();
    Status verified = (*t)->verify();
    ASSERT_TRUE(verified) << verified.message();
    std::vector<std::string> rows = walk(**t, 0);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, c.rows);  // d is an update of b
    EXPECT_EQ((*(*t)->read(2))[6].text(), std::string(900, 'c'));
  }
}

// Table files put back from a backup are other files than those a log beside them was
// written for: its posts are not replayed into them.
TEST_F(RedoLogTest, ALogIsNeverReplayedIntoTableFilesPutBackFromABackup) {
  {
    auto t = createAndOpen("t.adt", sampleDef());
    mustAppend(*t, row("a", 1, std::string(300, 'a')));
    mustAppend(*t, row("b", 2));
  }
  const char* const kFiles[] = {"t.adt", "t.adm", "t.adi"};
  for (const char* f : kFiles) writeFile(std::string(f) + ".backup", readFile(f));
  ASSERT_EQ(inChild([&] {
              auto t = Table::open(path("t.adt"));
              if (!t || !(*t)->append(row("c", 3, std::string(900, 'c'))) || !(*t)->update(1, row("d", 4))) return 1;
              t->release();  // the log keeps both posts
              return 0;
            }),
            0);
  for (const char* f : kFiles) std::filesystem::rename(path(std::string(f) + ".backup"), path(f));
  auto t = Table::open(path("t.adt"));
  ASSERT_TRUE(t) << t.status().message();
  ASSERT_TRUE((*t)->verify());
  EXPECT_EQ(walk(**t, 0), (std::vector<std::string>{"a", "b"}));
}

// An earlier version of the engine committed through an undo journal. One that such a
// writer left hot (it died after writing in place) is still rolled back.
TEST_F(RedoLogTest, AnUndoJournalLeftByAnEarlierVersionIsRolledBack) {
  using namespace format;
  {
    auto t = createAndOpen("t.adt", sampleDef());
    mustAppend(*t, row("a", 1, "memo of a"));
    mustAppend(*t, row("b", 2));
  }
  // The unit holding the slots, as it was before the dead writer's post, then that post
  // half written over it.
  constexpr size_t kUnit = 1024;
  std::vector<char> adt = readFile("t.adt");
  std::vector<uint8_t> old(adt.begin() + kUnit, adt.begin() + kUnit + 512);
  std::vector<uint8_t> j(kJournalHeader + kJournalEntryHeader + 512 + 4, 0);
  put32(&j[0], kJournalMagic);
  put16(&j[4], kJournalVersion);
  put16(&j[6], 3);
  put32(&j[8], 1);
  put64(&j[16], 7);
  for (int i = 0; i < 3; ++i) put64(&j[24 + 8 * i], std::filesystem::file_size(path(i == 0 ? "t.adt" : i == 1 ? "t.adm" : "t.adi")));
  uint8_t* e = &j[kJournalHeader];
  put16(e + 2, 512);
  put16(e + 4, 512);
  put64(e + 8, kUnit);
  put32(e + 16, checksum(old.data(), old.size()));
  put32(e + 20, 0x12345678);  // the new bytes' fingerprint: not what the file holds
  std::copy(old.begin(), old.end(), e + kJournalEntryHeader);
  put32(&j[j.size() - 4], checksum(j.data(), j.size() - 4));
  writeFile("t.adt-journal", std::vector<char>(j.begin(), j.end()));
  std::fill(adt.begin() + kUnit + 10, adt.begin() + kUnit + 300, 'x');
  writeFile("t.adt", adt);

  auto t = Table::open(path("t.adt"));
  ASSERT_TRUE(t) << t.status().message();
  ASSERT_TRUE((*t)->verify());
  EXPECT_EQ(walk(**t, 0), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ((*(*t)->read(0))[6].text(), "memo of a");
  std::vector<char> journal = readFile("t.adt-journal");
  EXPECT_TRUE(journal.size() < 4 || std::string(journal.data(), 4) != "VADJ");
}

// Two processes append (each of them checkpointing every so many posts) and a third
// updates and removes rows with memos while this one reads: every look finds a whole
// table with each row as one post left it, and in the end every append.
TEST_F(RedoLogTest, ProcessesPostAndCheckpointWhileAnotherReads) {
  auto t = createAndOpen("t.adt", sampleDef());
  mustAppend(*t, row("first", 0));
  HelperProcess one({"append", path("t.adt"), "150"});
  HelperProcess two({"append", path("t.adt"), "150"});
  HelperProcess edits({"post", path("t.adt"), "7"});
  // One look: the table checked whole, then each row read; the rows of the two
  // appending processes are counted.
  auto look = [&](size_t& appended) {
    ASSERT_TRUE(t->sync());
    Status verified = t->verify();
    ASSERT_TRUE(verified) << verified.message();
    appended = 0;
    for (auto r = t->first(-1); r; r = t->next(-1, *r)) {
      auto rec = t->read(*r);
      if (!rec && rec.status().code() == Code::NotFound) continue;  // removed since the step
      ASSERT_TRUE(rec) << rec.status().message();
      const std::string name = (*rec)[0].text();
      if (name[0] == 'p') {
        ++appended;
      } else if (name[0] == 'n') {
        const int version = (*rec)[1].integer(), describes = version == 0 ? 0 : (*rec)[2].integer();
        EXPECT_EQ(name, "n" + std::to_string(describes) + "v" + std::to_string(version));
        EXPECT_EQ((*rec)[6].text(), helperMemo(describes, version)) << name;
      }
    }
    ASSERT_TRUE(t->walkStatus()) << t->walkStatus().message();
  };
  size_t appended = 0;
  for (int looks = 0; looks < 20000 && appended < 300; ++looks) {
    const size_t before = appended;
    look(appended);
    if (HasFatalFailure()) return;
    EXPECT_GE(appended, before);  // appended rows stay where they are
  }
  for (HelperProcess* p : {&one, &two}) {
    for (const std::string& line : p->remainingLines()) ASSERT_EQ(line.find("failed"), std::string::npos) << line;
    EXPECT_EQ(p->wait(), 0);
  }
  edits.kill();
  edits.wait();
  look(appended);
  EXPECT_EQ(appended, 300u);
  EXPECT_TRUE(t->verify());
}

}  // namespace
}  // namespace velmor::table::testing
