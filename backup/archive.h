#pragma once
// The backup archive: a ZIP file of a data folder's ini, table, memo and index files.
//
// Writing: entries in the order of the four masks, and within a mask in the order of the
// folder walk (a folder's files by name, then its subfolders by name, recursively).
// Names are relative to the data folder with "/" between folders; names outside ASCII are
// stored as UTF-8 with the ZIP UTF-8 flag. Every entry is deflated at zlib level 1 and
// records the file's modification time and permissions. The archive never contains
// itself. The archive file is replaced whole and atomically when the backup succeeds; a
// backup that fails leaves any earlier archive of that name as it was.
//
// Reading: entries are extracted below the data folder only. Names that are absolute,
// name a drive, or climb out of the folder with ".." are refused, as are link entries,
// and so is an entry whose place in the data folder is a link or passes through one:
// every folder on the way is opened without following links. Each file is written to a
// temporary file in its folder, checked against the size and CRC the archive records,
// flushed and renamed over the old one, so a damaged entry or a full disk never leaves a
// half-written file behind. Tables that programs hold open are never replaced, and the
// tables being replaced stay closed to programs until the restore ends.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/messages.h"

struct zip;

namespace velmor::backup {

// The masks of the files a backup takes, in the order their entries appear.
const QStringList& backupMasks();

// True when the file (an absolute path) is held open by another program and so must not
// be copied. Called for every file before anything is written.
using InUseCheck = std::function<bool(const QString& absolutePath)>;

// Called once per mask (0 to 3) when that mask's entries are in the archive.
using MaskDone = std::function<void(int maskIndex)>;

// The files a backup of `dataFolder` takes, as names relative to it, in archive order.
// The file `archivePath` is left out wherever it lies.
QStringList backupEntries(const QString& dataFolder, const QString& archivePath);

// Writes the archive. Raises velmor::Error when the folder does not exist, a file is
// in use (naming the file) or the archive would be written over one of the files it
// takes, velmor::FileWriteError when the archive cannot be written.
void writeBackup(const QString& dataFolder, const QString& archivePath,
                 const InUseCheck& inUse, const MaskDone& maskDone);

// The path below the base folder that an entry name may be extracted to ("a/b.adt"), or
// nothing when the name is absolute, names a drive, or leaves the folder through "..".
// Backslashes count as separators, as they do in archives made on Windows.
std::optional<QString> safeEntryPath(const QString& entryName);

// What a restore did with each entry, by entry name.
struct RestoreReport {
  QStringList written;
  QStringList skipped;  // an existing file kept: read-only, or the user said No
  QStringList refused;  // not extracted, each as "name: reason"
};

// Asked for each existing, writable file that an entry would replace. Answers Yes, No,
// YesToAll or NoToAll; the "to all" answers hold for the rest of that extraction.
using AskOverwrite = std::function<Answer(const QString& targetPath)>;

class ArchiveReader {
 public:
  ArchiveReader() = default;
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // False when no file of that name exists or it is not a readable ZIP archive.
  bool open(const QString& archivePath);

  // Extracts every entry below `baseFolder` (created when missing). Entries that fail
  // their check are not written and are listed in the report; the run goes on. Before
  // anything is written, every table of the folder that an entry would replace (its
  // .adt, .adm or .adi) is tested with `inUse` and held closed: one in use raises
  // velmor::Error naming it, with nothing written. Raises velmor::FileWriteError with
  // the system's reason when a file cannot be written (its old contents stay whole).
  RestoreReport extractAll(const QString& baseFolder, const AskOverwrite& ask,
                           const InUseCheck& inUse = {});

  void close();

 private:
  zip* archive_ = nullptr;
};

}  // namespace velmor::backup
