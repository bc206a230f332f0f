// A second program for the tests, over one table:
//   holdtable PATH         opens the table and keeps it open until its standard input
//                          closes; prints "open" once the table is open
//   holdtable crash PATH   appends a row and dies in the middle of the post, right after
//                          its log reached the disk, as a program killed then would
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "forwarding_fs.h"
#include "table/table.h"

using namespace velmor::table;

namespace {

bool endsWith(const std::string& path, const std::string& suffix) {
  return path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The post's own record of what it does: the redo log, or the undo journal of old.
bool isJournal(const std::string& path) { return endsWith(path, "-log") || endsWith(path, "-journal"); }

// Ends the process at the first write to a table file once the post's log or journal
// has been synced.
class DyingFileSystem final : public testing::ForwardingFileSystem {
 public:
  class DyingFile final : public testing::ForwardingFile {
   public:
    DyingFile(std::unique_ptr<File> real, std::string path, bool& journalSynced)
        : ForwardingFile(std::move(real)), path_(std::move(path)), journalSynced_(journalSynced) {}
    Status write(uint64_t offset, const void* data, size_t size) override {
      if (journalSynced_ && !isJournal(path_)) ::_exit(3);
      return ForwardingFile::write(offset, data, size);
    }
    Status sync() override {
      Status s = ForwardingFile::sync();
      if (isJournal(path_)) journalSynced_ = true;
      return s;
    }

   private:
    std::string path_;
    bool& journalSynced_;
  };

  Result<std::unique_ptr<File>> open(const std::string& path, Mode mode) override {
    auto f = real().open(path, mode);
    if (!f) return f.status();
    return std::unique_ptr<File>(new DyingFile(std::move(*f), path, journalSynced_));
  }

 private:
  bool journalSynced_ = false;
};

int crashMidPost(const char* path) {
  static DyingFileSystem dying;
  setFileSystem(&dying);
  auto table = Table::open(path);
  if (!table) {
    std::fprintf(stderr, "%s\n", table.status().message().c_str());
    return 1;
  }
  Record row((*table)->fields().size());
  row[0] = Value("written by a program that died");
  auto appended = (*table)->append(row);
  std::fprintf(stderr, "the post ended: %s\n", appended ? "ok" : appended.status().message().c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "crash") return crashMidPost(argv[2]);
  if (argc != 2) return 2;
  auto table = Table::open(argv[1]);
  if (!table) {
    std::fprintf(stderr, "%s\n", table.status().message().c_str());
    return 1;
  }
  std::printf("open\n");
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
