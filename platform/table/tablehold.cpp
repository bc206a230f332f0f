// The exclusive hold on a table's open lock: while it lives no handle can open the table.
#include "file.h"
#include "format.h"
#include "table.h"

namespace velmor::table {

struct ExclusiveHold::Impl {
  std::unique_ptr<File> file;
};

ExclusiveHold::ExclusiveHold(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The check on impl_ and its file lets a hold that has no file be destroyed without unlocking
// anything.
ExclusiveHold::~ExclusiveHold() {
  if (impl_ && impl_->file) impl_->file->unlock(format::kOpenLockByte, 1);
}

Result<std::unique_ptr<ExclusiveHold>> ExclusiveHold::take(const std::string& path) {
  const std::string name = baseName(path);
  auto f = fileSystem().open(path, FileSystem::Mode::Existing);
  if (!f) return f.status();
  Status locked = (*f)->tryLock(format::kOpenLockByte, 1, LockKind::Exclusive);
  // A byte already locked elsewhere becomes InUse, carrying the table's base name, so callers can
  // tell a busy table from an I/O failure. Other failures pass through unchanged.
  if (locked.code() == Code::Locked) return Status(Code::InUse, name + ": the table is in use");
  if (!locked) return locked;
  auto impl = std::make_unique<Impl>();
  impl->file = std::move(*f);
  return std::unique_ptr<ExclusiveHold>(new ExclusiveHold(std::move(impl)));
}

Status discardJournal(const std::string& adtPath) {
  FileSystem& fs = fileSystem();
  // A journal that is not there counts as success. After a removal, the containing folder is
  // synced as well.
  if (!fs.exists(adtPath + "-journal")) return {};
  if (Status s = fs.remove(adtPath + "-journal"); !s) return s;
  return fs.syncFolderOf(adtPath);
}

}  // namespace velmor::table
