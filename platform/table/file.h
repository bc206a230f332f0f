#pragma once
// The engine's only door to the operating system: files, byte-range locks, renames.
// Tests put a fault-injecting FileSystem in front of the real one to fail the n-th
// write or sync of a post.
#include <cstdint>
#include <memory>
#include <string>

#include "table.h"

namespace velmor::table {

enum class LockKind { Shared, Exclusive };

class File {
 public:
  virtual ~File() = default;
  // Reads up to `size` bytes; `got` tells how many (fewer only at the end of the file).
  virtual Status read(uint64_t offset, void* data, size_t size, size_t& got) = 0;
  virtual Status write(uint64_t offset, const void* data, size_t size) = 0;
  virtual Status sync() = 0;  // data (and the length) on disk
  virtual Status truncate(uint64_t length) = 0;
  virtual Result<uint64_t> size() = 0;
  virtual uint64_t identity() = 0;  // device and inode, to notice a file renamed over this one
  // Byte-range locks of this open file (not of the process). tryLock never waits and
  // returns Locked when another open file holds a conflicting lock.
  virtual Status tryLock(uint64_t byte, uint64_t length, LockKind kind) = 0;
  virtual void unlock(uint64_t byte, uint64_t length) = 0;
  // True when another open file holds a lock that would conflict with `kind`.
  virtual bool lockedByOthers(uint64_t byte, LockKind kind) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  enum class Mode { Existing, Create, CreateNew, ReadOnly };
  virtual Result<std::unique_ptr<File>> open(const std::string& path, Mode mode) = 0;
  virtual bool exists(const std::string& path) = 0;
  virtual Result<uint64_t> sizeOf(const std::string& path) = 0;  // NotFound when absent
  virtual uint64_t identityOf(const std::string& path) = 0;        // 0 when absent
  virtual Status rename(const std::string& from, const std::string& to) = 0;
  virtual Status remove(const std::string& path) = 0;  // Ok when already absent
  virtual Status syncFolderOf(const std::string& path) = 0;
};

// The file system the engine uses; the real one unless a test replaced it.
FileSystem& fileSystem();
// Replaces it (tests); nullptr restores the real one. The caller keeps ownership.
void setFileSystem(FileSystem* fs);
FileSystem& posixFileSystem();

// The last path element, for messages: "calls.adt".
std::string baseName(const std::string& path);

}  // namespace velmor::table
