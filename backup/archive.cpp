#include "archive.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <array>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/errors.h"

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
void walk(const QDir& dir, const QString& prefix, const QString& mask, const Exclusion& skip,
          QStringList& out) {
  const auto files = dir.entryInfoList({mask}, QDir::Files | QDir::Hidden,
                                       QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& file : files) {
    if (!skip.matches(file)) out << prefix + file.fileName();
  }
  const auto folders = dir.entryInfoList(
      QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
      QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& folder : folders) {
    walk(QDir(folder.absoluteFilePath()), prefix + folder.fileName() + '/', mask, skip, out);
  }
}

std::array<QStringList, 4> entriesByMask(const QString& dataFolder, const QString& archivePath) {
  const QFileInfo archive(archivePath);
  const Exclusion skip{archive.absoluteFilePath(), archive.canonicalFilePath()};
  std::array<QStringList, 4> result;
  for (int m = 0; m < 4; ++m) walk(QDir(dataFolder), QString(), backupMasks()[m], skip, result[m]);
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

void applyMetadata(const QString& path, mode_t mode, const zip_stat_t& entry) {
  const QByteArray native = nativePath(path);
  if (entry.valid & ZIP_STAT_MTIME) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_NOW;
    times[1].tv_sec = entry.mtime;
    times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, native.constData(), times, 0);
  }
  ::chmod(native.constData(), mode);
}

bool isReadOnly(const QString& path) {
  struct stat st {};
  const QByteArray native = nativePath(path);
  if (::stat(native.constData(), &st) != 0) return false;
  return (st.st_mode & S_IWUSR) == 0 || ::access(native.constData(), W_OK) != 0;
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

enum class Extracted { Written, Damaged };

// Writes one entry through a temporary file that replaces the target only once the
// whole entry has been read, checked and flushed.
Extracted extractFile(zip_t* archive, zip_uint64_t index, const QString& target, QString& problem) {
  zip_file_t* entry = zip_fopen_index(archive, index, 0);
  if (!entry) {
    problem = QString::fromUtf8(zip_strerror(archive));
    return Extracted::Damaged;
  }
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(entry, zip_fclose);
  QSaveFile out(target);
  out.setDirectWriteFallback(false);
  if (!out.open(QIODevice::WriteOnly)) throw unableToWrite(target, out.errorString());
  static thread_local std::vector<char> buffer(kReadChunk);
  qint64 written = 0;
  qint64 handedToDisk = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(entry, buffer.data(), buffer.size());
    if (n < 0) {
      problem = QString::fromUtf8(zip_file_strerror(entry));
      out.cancelWriting();
      return Extracted::Damaged;
    }
    if (n == 0) break;
    if (out.write(buffer.data(), n) != n) {
      const QString why = out.errorString();
      out.cancelWriting();
      throw unableToWrite(target, why);
    }
    written += n;
    if (written - handedToDisk >= kWritebackChunk && out.flush()) {
      ::sync_file_range(out.handle(), handedToDisk, written - handedToDisk, SYNC_FILE_RANGE_WRITE);
      handedToDisk = written;
    }
  }
  if (!out.commit()) throw unableToWrite(target, out.errorString());
  return Extracted::Written;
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
  const auto byMask = entriesByMask(dataFolder, archivePath);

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

RestoreReport ArchiveReader::extractAll(const QString& baseFolder, const AskOverwrite& ask) {
  RestoreReport report;
  if (!archive_) return report;
  const QDir base(baseFolder);
  if (!base.mkpath(QStringLiteral("."))) throw unableToWrite(baseFolder);
  OverwritePolicy policy(ask);

  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
    zip_stat_t entry;
    if (zip_stat_index(archive_, i, 0, &entry) != 0 || !(entry.valid & ZIP_STAT_NAME)) continue;
    const QString name = QString::fromUtf8(entry.name);
    auto refuse = [&](const QString& why) { report.refused << name + QStringLiteral(": ") + why; };

    const std::optional<QString> relative = safeEntryPath(name);
    if (!relative) { refuse(QStringLiteral("the name leads outside the data folder")); continue; }
    if (isLinkEntry(archive_, i)) { refuse(QStringLiteral("links are not extracted")); continue; }
    const bool isFolder = name.endsWith('/') || name.endsWith('\\');
    if (relative->isEmpty()) {
      if (!isFolder) refuse(QStringLiteral("the name is empty"));
      continue;
    }
    const QString target = base.filePath(*relative);
    if (isFolder) {
      if (!base.mkpath(*relative)) refuse(QStringLiteral("the folder cannot be created"));
      continue;
    }
    if (!base.mkpath(QFileInfo(*relative).path())) {
      refuse(QStringLiteral("the folder cannot be created"));
      continue;
    }
    const QFileInfo existing(target);
    if (existing.isDir()) { refuse(QStringLiteral("a folder of that name exists")); continue; }
    if (existing.exists()) {
      if (isReadOnly(target) || !policy.mayReplace(target)) {
        report.skipped << name;
        continue;
      }
    }
    QString problem;
    if (extractFile(archive_, i, target, problem) == Extracted::Damaged) {
      refuse(QStringLiteral("damaged (%1)").arg(problem));
      continue;
    }
    applyMetadata(target, modeFor(archive_, i), entry);
    report.written << name;
  }
  return report;
}

}  // namespace velmor::backup
