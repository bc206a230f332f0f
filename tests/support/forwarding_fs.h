/*
 * Passes every File and FileSystem call straight through to a real one. ForwardingFile owns the
 * file it wraps and relays reads, writes, syncs, truncation, size, identity and byte-range locks
 * to it. ForwardingFileSystem sends every path call to the POSIX file system. A test derives from
 * either class and overrides only the calls it needs to change, calling the base for the rest. Its
 * open can wrap each real file in its own ForwardingFile subclass, so reads and writes pass
 * through the test's code as well.
 */
#pragma once
// A file and a file system for tests that hand every call to the real ones: a test's
// own file system derives from them and overrides only the calls it changes.
#include <memory>
#include <string>

#include "table/file.h"

namespace velmor::table::testing {

class ForwardingFile : public File {
 public:
  // Takes ownership of the real file, which is closed when this wrapper is destroyed.
  explicit ForwardingFile(std::unique_ptr<File> real) : real_(std::move(real)) {}
  Status read(uint64_t offset, void* data, size_t size, size_t& got) override {
    return real_->read(offset, data, size, got);
  }
  Status write(uint64_t offset, const void* data, size_t size) override { return real_->write(offset, data, size); }
  Status sync() override { return real_->sync(); }
  Status truncate(uint64_t length) override { return real_->truncate(length); }
  Result<uint64_t> size() override { return real_->size(); }
  uint64_t identity() override { return real_->identity(); }
  Status tryLock(uint64_t byte, uint64_t length, LockKind kind) override { return real_->tryLock(byte, length, kind); }
  void unlock(uint64_t byte, uint64_t length) override { real_->unlock(byte, length); }
  bool lockedByOthers(uint64_t byte, LockKind kind) override { return real_->lockedByOthers(byte, kind); }

 private:
  std::unique_ptr<File> real_;
};

class ForwardingFileSystem : public FileSystem {
 public:
  Result<std::unique_ptr<File>> open(const std::string& path, Mode mode) override { return real().open(path, mode); }
  bool exists(const std::string& path) override { return real().exists(path); }
  Result<uint64_t> sizeOf(const std::string& path) override { return real().sizeOf(path); }
  uint64_t identityOf(const std::string& path) override { return real().identityOf(path); }
  Status rename(const std::string& from, const std::string& to) override { return real().rename(from, to); }
  Status remove(const std::string& path) override { return real().remove(path); }
  Status syncFolderOf(const std::string& path) override { return real().syncFolderOf(path); }

 protected:
  // Subclasses reach the underlying calls through this; it returns posixFileSystem() no matter
  // which file system a test has installed.
  static FileSystem& real() { return posixFileSystem(); }
};

}  // namespace velmor::table::testing
