#pragma once
// A file system for tests in front of the real one: counts the writes, syncs, truncates
// and renames, fails the n-th of them (once, or from then on, like a disk that died),
// and can leave out syncs where a test does not look at durability. Die ends the process
// at the n-th operation instead, before it happens, as a kill -9 would. It also keeps
// the reads, so that a test can tell what a handle's cache served without the file.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forwarding_fs.h"

namespace velmor::table::testing {

class FaultyFileSystem final : public ForwardingFileSystem {
 public:
  enum class FailMode { Once, FromThenOn, Die };
  static constexpr int kDiedStatus = 42;  // the exit status of a process that died so
  FaultyFileSystem() { setFileSystem(this); }
  ~FaultyFileSystem() override { setFileSystem(nullptr); }

  void failAt(int n, FailMode mode) {
    count_ = 0;
    failAt_ = n;
    mode_ = mode;
  }
  void heal() { failAt_ = 0; }
  void skipSyncs(bool skip) { skipSyncs_ = skip; }
  int operations() const { return count_; }
  bool failed() const { return failed_; }

  // Called for every counted operation; a failed one returns IOError.
  Status check(const char* what) {
    ++count_;
    if (mode_ == FailMode::Die && count_ == failAt_) std::_Exit(kDiedStatus);
    if (failAt_ > 0 && (count_ == failAt_ || (mode_ == FailMode::FromThenOn && count_ > failAt_))) {
      failed_ = true;
      return Status(Code::IOError, std::string("injected: ") + what + " failed");
    }
    return {};
  }
  bool syncsSkipped() const { return skipSyncs_; }

  struct Read {
    std::string file;  // "t.adt"
    uint64_t offset;
    size_t size;
  };
  // Reads are kept from clearReads() on.
  void noteRead(const std::string& file, uint64_t offset, size_t size) {
    if (onRead) onRead({file, offset, size});
    if (keepReads_) reads_.push_back({file, offset, size});
  }
  void clearReads() {
    reads_.clear();
    keepReads_ = true;
  }
  // Reads since clearReads() of exactly [offset, offset + size) of `file`.
  int readsOf(const std::string& file, uint64_t offset, size_t size) const {
    int n = 0;
    for (const Read& r : reads_) n += r.file == file && r.offset == offset && r.size == size;
    return n;
  }
  // Called at every read (kept or not), before it happens.
  std::function<void(const Read&)> onRead;

  // True when a read since clearReads() covered any byte of [offset, offset + size) of `file`.
  bool wasRead(const std::string& file, uint64_t offset, size_t size) const {
    for (const Read& r : reads_)
      if (r.file == file && r.offset < offset + size && offset < r.offset + r.size) return true;
    return false;
  }

  Result<std::unique_ptr<File>> open(const std::string& path, FileSystem::Mode mode) override;
  Status rename(const std::string& from, const std::string& to) override {
    if (Status s = check("rename"); !s) return s;
    return real().rename(from, to);
  }
  Status syncFolderOf(const std::string& path) override {
    if (skipSyncs_) return {};
    if (Status s = check("folder sync"); !s) return s;
    return real().syncFolderOf(path);
  }

 private:
  int count_ = 0;
  int failAt_ = 0;
  FailMode mode_ = FailMode::Once;
  bool failed_ = false;
  bool skipSyncs_ = false;
  std::vector<Read> reads_;
  bool keepReads_ = false;
};

class FaultyFile final : public ForwardingFile {
 public:
  FaultyFile(std::unique_ptr<File> real, FaultyFileSystem& fs, std::string name)
      : ForwardingFile(std::move(real)), fs_(fs), name_(std::move(name)) {}
  Status read(uint64_t offset, void* data, size_t size, size_t& got) override {
    fs_.noteRead(name_, offset, size);
    return ForwardingFile::read(offset, data, size, got);
  }
  Status write(uint64_t offset, const void* data, size_t size) override {
    if (Status s = fs_.check("write"); !s) return s;
    return ForwardingFile::write(offset, data, size);
  }
  Status sync() override {
    if (fs_.syncsSkipped()) return {};
    if (Status s = fs_.check("sync"); !s) return s;
    return ForwardingFile::sync();
  }
  Status truncate(uint64_t length) override {
    if (Status s = fs_.check("truncate"); !s) return s;
    return ForwardingFile::truncate(length);
  }

 private:
  FaultyFileSystem& fs_;
  std::string name_;
};

inline Result<std::unique_ptr<File>> FaultyFileSystem::open(const std::string& path, FileSystem::Mode mode) {
  auto f = real().open(path, mode);
  if (!f) return f.status();
  return std::unique_ptr<File>(new FaultyFile(std::move(*f), *this, baseName(path)));
}

}  // namespace velmor::table::testing
