// POSIX files and Linux open-file-description locks. Every errno becomes a Status here.
#include "file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmor::table {

// Returns the text after the last slash, or the whole path when there is none. For example,
// "/data/calls.adt" gives "calls.adt", and a path ending in a slash gives an empty string.
std::string baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// Builds the IOError that failing system calls map to. It names only the last path element and the
// strerror text of the errno passed in.
Status ioError(const std::string& path, const char* what, int err) {
  return Status(Code::IOError, baseName(path) + ": " + what + " failed: " + std::strerror(err));
}

class PosixFile final : public File {
 public:
  // Takes ownership of an already open descriptor; the path serves only for messages.
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override { ::close(fd_); }  // closing drops every lock of this open file

  // Loops because pread may return fewer bytes than asked. EINTR retries the same offset, and a
  // zero return means end of file, the only case where got ends below size.
  Status read(uint64_t offset, void* data, size_t size, size_t& got) override {
    got = 0;
    auto* out = static_cast<char*>(data);
    while (got < size) {
      ssize_t n = ::pread(fd_, out + got, size - got, static_cast<off_t>(offset + got));
      if (n < 0) {
        if (errno == EINTR) continue;
        return ioError(path_, "read", errno);
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return {};
  }

  // Calls pwrite again from the first unwritten byte until all size bytes are written. Any error
  // other than EINTR returns at once, leaving earlier bytes written.
  Status write(uint64_t offset, const void* data, size_t size) override {
    size_t done = 0;
    auto* in = static_cast<const char*>(data);
    while (done < size) {
      ssize_t n = ::pwrite(fd_, in + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return ioError(path_, "write", errno);
      }
      done += static_cast<size_t>(n);
    }
    return {};
  }

  Status sync() override {
    if (::fdatasync(fd_) != 0) return ioError(path_, "sync", errno);
    return {};
  }

  Status truncate(uint64_t length) override {
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) return ioError(path_, "truncate", errno);
    return {};
  }

  Result<uint64_t> size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return ioError(path_, "stat", errno);
    return static_cast<uint64_t>(st.st_size);
  }

  // Shifts the device number into the high bits and XORs in the inode. A failed fstat yields 0,
  // the same value identityOf gives for an absent path.
  uint64_t identity() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return 0;
    return (static_cast<uint64_t>(st.st_dev) << 40) ^ static_cast<uint64_t>(st.st_ino);
  }

  // F_OFD_SETLK never waits. A conflict shows as EAGAIN or EACCES and becomes Locked, while EINTR
  // retries with the same range.
  Status tryLock(uint64_t byte, uint64_t length, LockKind kind) override {
    struct flock fl = describe(byte, length, kind == LockKind::Shared ? F_RDLCK : F_WRLCK);
    while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EACCES) return Status(Code::Locked, baseName(path_) + ": locked");
      return ioError(path_, "lock", errno);
    }
    return {};
  }

  void unlock(uint64_t byte, uint64_t length) override {
    struct flock fl = describe(byte, length, F_UNLCK);
    ::fcntl(fd_, F_OFD_SETLK, &fl);
  }

  // Probes one byte with F_OFD_GETLK, which leaves l_type as F_UNLCK when nothing conflicts. A
  // failed query answers false.
  bool lockedByOthers(uint64_t byte, LockKind kind) override {
    struct flock fl = describe(byte, 1, kind == LockKind::Shared ? F_RDLCK : F_WRLCK);
    if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
  }

 private:
  // Builds a zeroed flock for an absolute range from byte; per fcntl, length 0 reaches to the end
  // of the file and beyond.
  static struct flock describe(uint64_t byte, uint64_t length, short type) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(byte);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;  // required by open-file-description locks
    return fl;
  }

  int fd_;
  std::string path_;
};

class PosixFileSystem final : public FileSystem {
 public:
  // Existing fails with NotFound when the file is absent, and CreateNew fails with Exists when it
  // is present. Create uses mode 0666, reduced by the umask.
  Result<std::unique_ptr<File>> open(const std::string& path, Mode mode) override {
    int flags = O_CLOEXEC;
    switch (mode) {
      case Mode::Existing: flags |= O_RDWR; break;
      case Mode::Create: flags |= O_RDWR | O_CREAT; break;
      case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
      case Mode::ReadOnly: flags |= O_RDONLY; break;
    }
    int fd;
    do {
      fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == ENOENT) return Status(Code::NotFound, baseName(path) + ": file not found");
      if (errno == EEXIST) return Status(Code::Exists, baseName(path) + ": file exists");
      return ioError(path, "open", errno);
    }
    return std::unique_ptr<File>(new PosixFile(fd, path));
  }

  // Any access failure, not only absence, reads as false.
  bool exists(const std::string& path) override { return ::access(path.c_str(), F_OK) == 0; }

  Result<uint64_t> sizeOf(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return Status(Code::NotFound, baseName(path) + ": file not found");
      return ioError(path, "stat", errno);
    }
    return static_cast<uint64_t>(st.st_size);
  }

  uint64_t identityOf(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return 0;
    return (static_cast<uint64_t>(st.st_dev) << 40) ^ static_cast<uint64_t>(st.st_ino);
  }

  Status rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return ioError(to, "rename", errno);
    return {};
  }

  // ENOENT counts as success, so removing a file twice is harmless.
  Status remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return ioError(path, "remove", errno);
    return {};
  }

  // "calls.adt" gives ".", "/calls.adt" gives "/", and "/data/calls.adt" gives "/data". errno is
  // saved before close can overwrite it.
  Status syncFolderOf(const std::string& path) override {
    auto slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ioError(folder, "open folder", errno);
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    if (rc != 0) return ioError(folder, "sync folder", err);
    return {};
  }
};

// Set by setFileSystem and not owned here; null selects the POSIX file system.
FileSystem* current = nullptr;

}  // namespace

FileSystem& posixFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

// Reads current on every call, so a replacement takes effect immediately.
FileSystem& fileSystem() { return current ? *current : posixFileSystem(); }

void setFileSystem(FileSystem* fs) { current = fs; }

}  // namespace velmor::table
