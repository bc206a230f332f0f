#include "archive.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "table/table.h"

namespace velmor::backup {
namespace {

constexpr int kFastestLevel = 1;
constexpr zip_uint64_t kReadChunk = 1 << 20;
// Written data is handed to the disk every few megabytes while the entry is still being
// inflated, so that the flush before the rename has little left to wait for.
constexpr qint64 kWritebackChunk = 8 << 20;
constexpr zip_uint32_t kDosReadOnly = 0x01;

std::string text(const QString& s) { return s.toStdString(); }

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

FileWriteError unableToWrite(const QString& path, const QString& why = {}) {
  QString message = QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(path);
  if (!why.isEmpty()) message += QStringLiteral(": ") + why;
  return FileWriteError(text(message));
}

QString zipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  QString result = QString::fromUtf8(zip_error_strerror(&error));
  zip_error_fini(&error);
  return result;
}

// ------------------------------------------------------------------ folder walk

struct Exclusion {
  QString absolute;
  QString canonical;  // empty while the file does not exist
  bool matches(const QFileInfo& file) const {
    if (file.absoluteFilePath() == absolute) return true;
    return !canonical.isEmpty() && file.canonicalFilePath() == canonical;
  }
};

// A folder's matching files by name, then each subfolder by name, recursively. Links to
// folders are not followed, so a link cannot make the walk go round in circles.
// `skipped` is set when the excluded file was among the matching ones.
void walk(const QDir& dir, const QString& prefix, const QString& mask, const Exclusion& skip,
          QStringList& out, bool& skipped) {
  const auto files = dir.entryInfoList({mask}, QDir::Files | QDir::Hidden,
                                       QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& file : files) {
    if (skip.matches(file)) skipped = true;
    else out << prefix + file.fileName();
  }
  const auto folders = dir.entryInfoList(
      QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
      QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& folder : folders) {
    walk(QDir(folder.absoluteFilePath()), prefix + folder.fileName() + '/', mask, skip, out, skipped);
  }
}

// `archiveIsAFile` (may be null) is set when the archive is itself one of the files the
// masks take: writing it would destroy that file.
std::array<QStringList, 4> entriesByMask(const QString& dataFolder, const QString& archivePath,
                                         bool* archiveIsAFile = nullptr) {
  const QFileInfo archive(archivePath);
  const Exclusion skip{archive.absoluteFilePath(), archive.canonicalFilePath()};
  std::array<QStringList, 4> result;
  bool skipped = false;
  for (int m = 0; m < 4; ++m) walk(QDir(dataFolder), QString(), backupMasks()[m], skip, result[m], skipped);
  if (archiveIsAFile) *archiveIsAFile = skipped;
  return result;
}

void refuseFilesInUse(const QDir& base, const QStringList& names, const InUseCheck& inUse) {
  if (!inUse) return;
  for (const QString& name : names) {
    // A table's memo and index files come after all tables, so an open table stops the
    // run at its .adt before any of its other files is looked at.
    const QString path = base.filePath(name);
    if (inUse(path)) {
      throw Error(text(QStringLiteral("The file %1 is in use by another program and cannot be "
                                      "added to the archive.")
                           .arg(QDir::toNativeSeparators(path))));
    }
  }
}

// ------------------------------------------------------------------ writing

// Unix permissions in the high half, the DOS read-only bit in the low byte, as Info-ZIP
// records them, so that extractors on either system restore the file's attributes.
zip_uint32_t externalAttributes(const QString& path) {
  struct stat st {};
  if (::stat(nativePath(path).constData(), &st) != 0) return 0;
  zip_uint32_t attributes = zip_uint32_t(st.st_mode & 0xFFFF) << 16;
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kDosReadOnly;
  return attributes;
}

void addFile(zip_t* archive, const QDir& base, const QString& name) {
  const QString path = base.filePath(name);
  zip_source_t* source = zip_source_file(archive, nativePath(path).constData(), 0, 0);
  if (!source) {
    throw Error(text(QStringLiteral("Cannot read %1: %2")
                         .arg(QDir::toNativeSeparators(path), zip_strerror(archive))));
  }
  const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    throw Error(text(QStringLiteral("Cannot add %1: %2").arg(name, zip_strerror(archive))));
  }
  const auto at = zip_uint64_t(index);
  if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, kFastestLevel) != 0 ||
      zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, externalAttributes(path)) != 0) {
    throw Error(text(QStringLiteral("Cannot add %1: %2").arg(name, zip_strerror(archive))));
  }
}

// libzip writes nothing at all for an archive without entries; a backup of a folder
// without matching files still replaces the archive, with an empty one.
void writeEmptyArchive(const QString& archivePath) {
  QByteArray endRecord(22, '\0');
  endRecord[0] = 'P';
  endRecord[1] = 'K';
  endRecord[2] = 5;
  endRecord[3] = 6;
  QSaveFile file(archivePath);
  if (!file.open(QIODevice::WriteOnly) || file.write(endRecord) != endRecord.size() || !file.commit()) {
    throw unableToWrite(archivePath, file.errorString());
  }
}

// libzip compresses while it closes the archive, one entry after the other, and reports
// progress as the share of entries done. This tells the caller when each mask's last
// entry has been written.
struct MaskProgress {
  std::array<int, 4> entriesThrough{};  // entries of masks 0..m together
  int total = 0;
  int nextMask = 0;
  const MaskDone* done = nullptr;

  void reached(int entriesDone) {
    while (nextMask < 4 && entriesThrough[nextMask] <= entriesDone) {
      if (*done) (*done)(nextMask);
      ++nextMask;
    }
  }
  static void onProgress(zip_t*, double share, void* self) {
    auto* p = static_cast<MaskProgress*>(self);
    p->reached(int(share * p->total + 1e-9));
  }
};

struct Discard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

// ------------------------------------------------------------------ reading

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// A file descriptor that closes itself.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

bool isLinkEntry(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
  return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

// Permissions for an extracted file: the recorded Unix ones without set-id and sticky
// bits; for archives made on Windows, the read-only attribute.
mode_t modeFor(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  zip_file_get_external_attributes(archive, index, 0, &system, &attributes);
  const mode_t unixMode = (attributes >> 16) & 0777;
  if (system == ZIP_OPSYS_UNIX && unixMode != 0) return unixMode;
  return (attributes & kDosReadOnly) ? 0444 : 0644;
}

// What lies at a name inside a folder, looked at without following a link.
enum class Kind { Missing, File, Folder, Link, Other };

Kind kindAt(int folder, const QByteArray& name) {
  struct stat st {};
  if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::Missing;
  if (S_ISLNK(st.st_mode)) return Kind::Link;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  if (S_ISREG(st.st_mode)) return Kind::File;
  return Kind::Other;
}

bool isReadOnlyAt(int folder, const QByteArray& name) {
  struct stat st {};
  if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return (st.st_mode & S_IWUSR) == 0 || ::faccessat(folder, name.constData(), W_OK, 0) != 0;
}

// The name in `folder` that `name` means on a file system blind to letter case, as the
// ones archives from Windows come from: `name` itself when it exists so or nothing else
// matches, otherwise the one other spelling found.
QString existingSpelling(int folder, const QString& name) {
  if (kindAt(folder, QFile::encodeName(name)) != Kind::Missing) return name;
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return name;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return name;
  }
  QStringList found;
  while (const dirent* e = ::readdir(dir)) {
    const QString other = QFile::decodeName(e->d_name);
    if (other.compare(name, Qt::CaseInsensitive) == 0) found << other;
  }
  ::closedir(dir);
  return found.size() == 1 ? found.front() : name;
}

// An entry that passed the checks of its name, with the folders leading to its file.
struct Planned {
  zip_uint64_t index = 0;
  QString name;
  QString relative;     // "sub/calls.adt"
  QStringList folders;  // {"sub"}
  QString fileName;     // "calls.adt"; empty for a folder entry
  zip_stat_t stat{};
};

// Opens the folders below `base` one step at a time, never through a link; with `create`
// the missing ones are made. Without `create`, a missing folder gives an empty Fd and no
// refusal. Any link, or a file where a folder should be, is a refusal.
Fd openFolders(int base, const QStringList& folders, bool create, QString& refusal) {
  Fd current(::dup(base));
  for (const QString& folder : folders) {
    const QByteArray part = QFile::encodeName(folder);
    switch (kindAt(current.get(), part)) {
      case Kind::Link:
        refusal = QStringLiteral("the folder %1 in the data folder is a link").arg(folder);
        return {};
      case Kind::File:
      case Kind::Other:
        refusal = QStringLiteral("%1 in the data folder is not a folder").arg(folder);
        return {};
      case Kind::Missing:
        if (!create) return {};
        if (::mkdirat(current.get(), part.constData(), 0777) != 0 && errno != EEXIST) {
          refusal = QStringLiteral("the folder cannot be created: %1").arg(systemError(errno));
          return {};
        }
        break;
      case Kind::Folder:
        break;
    }
    Fd next(::openat(current.get(), part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) {
      refusal = errno == ELOOP || errno == ENOTDIR
                    ? QStringLiteral("the folder %1 in the data folder is a link").arg(folder)
                    : QStringLiteral("the folder %1 cannot be opened: %2").arg(folder, systemError(errno));
      return {};
    }
    current = std::move(next);
  }
  return current;
}

// The folders of the data folder that entries lie in, each opened once and kept open
// for the whole restore, so that the plan, the table holds and the extraction work in
// the very folders the walk checked.
class OpenFolders {
 public:
  explicit OpenFolders(int base) : base_(base) {}
  // The folder, walked to the first time it is asked for; -1 when it is missing (and not
  // to be created) or refused.
  int open(const QStringList& folders, bool create, QString& refusal) {
    if (const int known = find(folders); known >= 0) return known;
    Fd folder = openFolders(base_, folders, create, refusal);
    if (!folder) return -1;
    return open_.emplace(folders.join('/'), std::move(folder)).first->second.get();
  }
  // The folder if a walk has opened it; -1 otherwise.
  int find(const QStringList& folders) const {
    const auto it = open_.find(folders.join('/'));
    return it == open_.end() ? -1 : it->second.get();
  }

 private:
  int base_;
  std::map<QString, Fd> open_;
};

// An entry's path below the data folder ({"sub", "calls.adt"}) as the data folder spells
// its existing folders and file. The folders are opened through `folders`, like every
// other walk of the restore; a refusal met on the way is left for the plan to report.
QStringList spelledAsInFolder(OpenFolders& folders, const QStringList& parts) {
  QStringList spelled;
  for (const QString& part : parts) {
    QString refusal;
    const int folder = folders.open(spelled, false, refusal);
    spelled << (folder >= 0 ? existingSpelling(folder, part) : part);
  }
  return spelled;
}

// Why the file an entry would write cannot be written over what lies at its place, or
// empty when it can.
QString refusalFor(Kind target) {
  switch (target) {
    case Kind::Link: return QStringLiteral("the file in the data folder is a link");
    case Kind::Folder: return QStringLiteral("a folder of that name exists");
    case Kind::Other: return QStringLiteral("the file in the data folder is not a regular file");
    case Kind::Missing:
    case Kind::File: break;
  }
  return {};
}

bool isTableFile(const QString& fileName) {
  for (const char* suffix : {".adt", ".adm", ".adi"})
    if (fileName.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) return true;
  return false;
}

// The table file (".adt") that a table, memo or index entry belongs to, as it lies in
// the data folder now; empty when there is none.
QString existingTableOf(const OpenFolders& folders, const Planned& entry) {
  if (entry.fileName.isEmpty() || !isTableFile(entry.fileName)) return {};
  const int folder = folders.find(entry.folders);
  if (folder < 0) return {};
  const QString stem = entry.fileName.chopped(4);
  for (const QString& candidate : {stem + QStringLiteral(".adt"), stem + QStringLiteral(".ADT")}) {
    if (kindAt(folder, QFile::encodeName(candidate)) == Kind::File)
      return entry.folders.isEmpty() ? candidate : entry.folders.join('/') + '/' + candidate;
  }
  return {};
}

std::string inUseText(const QString& path) {
  return text(QStringLiteral("The file %1 is in use by another program and cannot be replaced. "
                             "Nothing was restored.")
                  .arg(QDir::toNativeSeparators(path)));
}

// Where the "to all" answers of one extraction stand.
class OverwritePolicy {
 public:
  explicit OverwritePolicy(const AskOverwrite& ask) : ask_(ask) {}
  bool mayReplace(const QString& target) {
    if (mode_ == Mode::All) return true;
    if (mode_ == Mode::None) return false;
    switch (ask_ ? ask_(target) : Answer::No) {
      case Answer::Yes: return true;
      case Answer::YesToAll: mode_ = Mode::All; return true;
      case Answer::NoToAll: mode_ = Mode::None; return false;
      default: return false;
    }
  }

 private:
  enum class Mode { Ask, All, None };
  const AskOverwrite& ask_;
  Mode mode_ = Mode::Ask;
};

// A temporary file in a folder, removed unless it was renamed into place.
class TempFile {
 public:
  TempFile(int folder, const QString& fileName) : folder_(folder) {
    for (int attempt = 0; attempt < 100 && !fd_; ++attempt) {
      name_ = QFile::encodeName(QStringLiteral(".%1.%2-%3~restore")
                                    .arg(fileName, QString::number(::getpid()), QString::number(attempt)));
      fd_ = Fd(::openat(folder, name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
      if (!fd_ && errno != EEXIST) break;
    }
    error_ = fd_ ? 0 : errno;
  }
  ~TempFile() {
    fd_.reset();
    if (!renamed_ && error_ != EEXIST && !name_.isEmpty()) ::unlinkat(folder_, name_.constData(), 0);
  }
  int fd() const { return fd_.get(); }
  int openError() const { return error_; }
  const QByteArray& name() const { return name_; }
  void closeFile() { fd_.reset(); }
  void renamed() { renamed_ = true; }

 private:
  int folder_;
  QByteArray name_;
  Fd fd_;
  int error_ = 0;
  bool renamed_ = false;
};

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

enum class Extracted { Written, Damaged };

// Inflates an entry into `out`, stopping as soon as more arrives than the archive
// records for it. The size and CRC at the end are checked by libzip itself: zip_fread
// fails on the last read when either differs from the record.
Extracted copyChecked(zip_t* archive, const Planned& entry, TempFile& out, const QString& target,
                      QString& problem) {
  zip_file_t* file = zip_fopen_index(archive, entry.index, 0);
  if (!file) {
    problem = QString::fromUtf8(zip_strerror(archive));
    return Extracted::Damaged;
  }
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, zip_fclose);
  const bool sizeKnown = entry.stat.valid & ZIP_STAT_SIZE;
  static thread_local std::vector<char> buffer(kReadChunk);
  zip_uint64_t written = 0;
  zip_uint64_t handedToDisk = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
    if (n < 0) {
      problem = QString::fromUtf8(zip_file_strerror(file));
      return Extracted::Damaged;
    }
    if (n == 0) break;
    if (sizeKnown && written + zip_uint64_t(n) > entry.stat.size) {
      problem = QStringLiteral("it holds more than the %1 bytes the archive records").arg(entry.stat.size);
      return Extracted::Damaged;
    }
    if (!writeAll(out.fd(), buffer.data(), size_t(n))) throw unableToWrite(target, systemError(errno));
    written += zip_uint64_t(n);
    if (written - handedToDisk >= zip_uint64_t(kWritebackChunk)) {
      ::sync_file_range(out.fd(), off64_t(handedToDisk), off64_t(written - handedToDisk), SYNC_FILE_RANGE_WRITE);
      handedToDisk = written;
    }
  }
  return Extracted::Written;
}

void applyMetadata(int fd, mode_t mode, const zip_stat_t& entry) {
  if (entry.valid & ZIP_STAT_MTIME) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_NOW;
    times[1].tv_sec = entry.mtime;
    times[1].tv_nsec = 0;
    ::futimens(fd, times);
  }
  ::fchmod(fd, mode);
}

using Holds = std::vector<std::unique_ptr<table::ExclusiveHold>>;

// The entries whose names and places pass the checks, in archive order; the others are
// listed as refused. Nothing is created or written; the folders that exist are opened.
std::vector<Planned> planEntries(zip_t* archive, OpenFolders& folders, RestoreReport& report) {
  std::vector<Planned> planned;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) continue;
    const QString name = QString::fromUtf8(stat.name);
    auto refuse = [&](const QString& why) { report.refused << name + QStringLiteral(": ") + why; };

    const std::optional<QString> relative = safeEntryPath(name);
    if (!relative) { refuse(QStringLiteral("the name leads outside the data folder")); continue; }
    if (isLinkEntry(archive, i)) { refuse(QStringLiteral("links are not extracted")); continue; }
    const bool isFolder = name.endsWith('/') || name.endsWith('\\');
    if (relative->isEmpty()) {
      if (!isFolder) refuse(QStringLiteral("the name is empty"));
      continue;
    }
    Planned entry;
    entry.index = i;
    entry.name = name;
    entry.stat = stat;
    entry.folders = spelledAsInFolder(folders, relative->split('/'));
    entry.relative = entry.folders.join('/');
    if (!isFolder) entry.fileName = entry.folders.takeLast();

    QString refusal;
    const int folder = folders.open(entry.folders, false, refusal);
    if (folder >= 0 && !entry.fileName.isEmpty())
      refusal = refusalFor(kindAt(folder, QFile::encodeName(entry.fileName)));
    if (!refusal.isEmpty()) { refuse(refusal); continue; }
    planned.push_back(std::move(entry));
  }
  return planned;
}

// Every table of the data folder that the entries would replace, tested for use and then
// held closed, so that no program opens one while its files are being replaced. A table
// in use stops the restore before anything is written.
Holds holdTables(const OpenFolders& folders, const QDir& baseDir, const std::vector<Planned>& planned,
                 const InUseCheck& inUse) {
  QStringList tables;
  for (const Planned& entry : planned) {
    const QString table = existingTableOf(folders, entry);
    if (!table.isEmpty() && !tables.contains(table)) tables << table;
  }
  for (const QString& table : tables) {
    const QString path = baseDir.filePath(table);
    if (inUse && inUse(path)) throw Error(inUseText(path));
  }
  Holds holds;
  for (const QString& table : tables) {
    const QString path = baseDir.filePath(table);
    auto hold = table::ExclusiveHold::take(nativePath(path).toStdString());
    if (hold) {
      holds.push_back(std::move(*hold));
      continue;
    }
    if (hold.status().code() == table::Code::InUse) throw Error(inUseText(path));
    // A table file this user may not write cannot be locked; it is kept as it is.
    if (::access(nativePath(path).constData(), W_OK) != 0) continue;
    throw Error(text(QStringLiteral("The file %1 cannot be locked for the restore: %2")
                         .arg(QDir::toNativeSeparators(path), QString::fromStdString(hold.status().message()))));
  }
  return holds;
}

// Writes one entry through a temporary file beside its target that replaces the target
// only once the whole entry has been read, checked and flushed. A new table file is held
// closed before it is renamed into place, like the tables it replaces. Its folders are
// made here if the plan found them missing; what lies at the target is looked at again,
// since answering the questions about earlier entries takes time.
void extractEntry(zip_t* archive, OpenFolders& folders, const QDir& baseDir, const Planned& entry,
                  OverwritePolicy& policy, Holds& holds, RestoreReport& report) {
  auto refuse = [&](const QString& why) { report.refused << entry.name + QStringLiteral(": ") + why; };
  QString refusal;
  const int folder = folders.open(entry.folders, true, refusal);
  if (folder < 0) return refuse(refusal);
  if (entry.fileName.isEmpty()) return;  // a folder entry: the folder is there now
  const QByteArray file = QFile::encodeName(entry.fileName);
  const Kind existing = kindAt(folder, file);
  refusal = refusalFor(existing);
  if (!refusal.isEmpty()) return refuse(refusal);

  const QString target = baseDir.filePath(entry.relative);
  if (existing == Kind::File && (isReadOnlyAt(folder, file) || !policy.mayReplace(target))) {
    report.skipped << entry.name;
    return;
  }
  TempFile temp(folder, entry.fileName);
  if (temp.fd() < 0) throw unableToWrite(target, systemError(temp.openError()));
  QString problem;
  if (copyChecked(archive, entry, temp, target, problem) == Extracted::Damaged)
    return refuse(QStringLiteral("damaged (%1)").arg(problem));
  const bool isTable = entry.fileName.endsWith(QStringLiteral(".adt"), Qt::CaseInsensitive);
  if (isTable) {
    const QString tempPath = QFileInfo(target).dir().filePath(QFile::decodeName(temp.name()));
    auto hold = table::ExclusiveHold::take(nativePath(tempPath).toStdString());
    if (!hold) throw unableToWrite(target, QString::fromStdString(hold.status().message()));
    holds.push_back(std::move(*hold));
  }
  applyMetadata(temp.fd(), modeFor(archive, entry.index), entry.stat);
  if (::fsync(temp.fd()) != 0) throw unableToWrite(target, systemError(errno));
  temp.closeFile();
  if (::renameat(folder, temp.name().constData(), folder, file.constData()) != 0)
    throw unableToWrite(target, systemError(errno));
  temp.renamed();
  ::fsync(folder);
  if (isTable) {
    // The journal a program that died mid-post left belongs to the file just replaced.
    const table::Status s = table::discardJournal(nativePath(target).toStdString());
    if (!s) throw unableToWrite(target, QString::fromStdString(s.message()));
  }
  report.written << entry.name;
}

}  // namespace

const QStringList& backupMasks() {
  static const QStringList masks{QStringLiteral("*.ini"), QStringLiteral("*.adt"),
                                 QStringLiteral("*.adm"), QStringLiteral("*.adi")};
  return masks;
}

QStringList backupEntries(const QString& dataFolder, const QString& archivePath) {
  QStringList all;
  for (const QStringList& names : entriesByMask(dataFolder, archivePath)) all += names;
  return all;
}

void writeBackup(const QString& dataFolder, const QString& archivePath, const InUseCheck& inUse,
                 const MaskDone& maskDone) {
  if (!QFileInfo(dataFolder).isDir()) {
    throw Error(text(QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(dataFolder))));
  }
  const QDir base(dataFolder);
  bool archiveIsAFile = false;
  const auto byMask = entriesByMask(dataFolder, archivePath, &archiveIsAFile);
  if (archiveIsAFile) {
    throw Error(text(QStringLiteral("The archive %1 is a file of the data folder that the backup takes; "
                                    "writing the archive would destroy it. Choose another name.")
                         .arg(QDir::toNativeSeparators(QFileInfo(archivePath).absoluteFilePath()))));
  }

  MaskProgress progress;
  progress.done = &maskDone;
  for (int m = 0; m < 4; ++m) {
    refuseFilesInUse(base, byMask[m], inUse);
    progress.total += int(byMask[m].size());
    progress.entriesThrough[m] = progress.total;
  }
  if (progress.total == 0) {
    writeEmptyArchive(archivePath);
    progress.reached(0);
    return;
  }

  int code = 0;
  std::unique_ptr<zip_t, Discard> archive(
      zip_open(nativePath(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
  if (!archive) throw unableToWrite(archivePath, zipErrorText(code));
  for (const QStringList& names : byMask) {
    for (const QString& name : names) addFile(archive.get(), base, name);
  }
  zip_register_progress_callback_with_state(archive.get(), 0.0, &MaskProgress::onProgress, nullptr,
                                            &progress);
  if (zip_close(archive.get()) != 0) throw unableToWrite(archivePath, zip_strerror(archive.get()));
  archive.release();  // zip_close freed it
  progress.reached(progress.total);
}

std::optional<QString> safeEntryPath(const QString& entryName) {
  if (entryName.isEmpty() || entryName.startsWith('/') || entryName.startsWith('\\')) return {};
  if (entryName.size() >= 2 && entryName[1] == ':') return {};  // "C:\x", "C:x"
  QStringList kept;
  for (const QString& part : entryName.split(QRegularExpression(QStringLiteral("[/\\\\]")))) {
    if (part.isEmpty() || part == QStringLiteral(".")) continue;
    if (part == QStringLiteral("..")) {
      if (kept.isEmpty()) return {};
      kept.removeLast();
      continue;
    }
    kept << part;
  }
  return kept.join('/');
}

ArchiveReader::~ArchiveReader() { close(); }

bool ArchiveReader::open(const QString& archivePath) {
  close();
  if (!QFileInfo(archivePath).isFile()) return false;
  int code = 0;
  archive_ = zip_open(nativePath(archivePath).constData(), ZIP_RDONLY, &code);
  return archive_ != nullptr;
}

void ArchiveReader::close() {
  if (archive_) zip_discard(archive_);  // read-only: nothing to write back
  archive_ = nullptr;
}

RestoreReport ArchiveReader::extractAll(const QString& baseFolder, const AskOverwrite& ask,
                                         const InUseCheck& inUse) {
  RestoreReport report;
  if (!archive_) return report;
  const QDir baseDir(baseFolder);
  if (!baseDir.mkpath(QStringLiteral("."))) throw unableToWrite(baseFolder);
  const Fd base(::open(nativePath(baseFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!base) throw unableToWrite(baseFolder, systemError(errno));

  OpenFolders folders(base.get());
  const std::vector<Planned> planned = planEntries(archive_, folders, report);
  Holds holds = holdTables(folders, baseDir, planned, inUse);
  OverwritePolicy policy(ask);
  for (const Planned& entry : planned) extractEntry(archive_, folders, baseDir, entry, policy, holds, report);
  return report;
}

}  // namespace velmor::backup
