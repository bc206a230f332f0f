// The archive work on its own: which files a backup takes and how it records them, and
// what a restore writes, keeps or refuses.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "backup/archive.h"
#include "backupfixture.h"
#include "core/errors.h"

using namespace velmor::backup;

namespace {

// Permission bits, including the setuid, setgid and sticky bits. A failed stat leaves st zeroed,
// so the result is 0.
mode_t modeOf(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st.st_mode & 07777;
}

}  // namespace

TEST(SafeEntryPath, KeepsNamesInsideTheFolderAndRefusesTheRest) {
  struct Case {
    const char* name;
    std::optional<QString> expected;
  };
  // Forward and back slashes both separate parts. "." and empty parts drop out, and ".." is
  // resolved only while it stays inside the folder. Absolute, network-share, drive and
  // drive-relative names are refused, and so is an empty name.
  const Case cases[] = {
      {"calls.adt", "calls.adt"},
      {"sub/old/calls.adt", "sub/old/calls.adt"},
      {"./sub//calls.adt", "sub/calls.adt"},
      {"sub\\calls.adt", "sub/calls.adt"},
      {"sub/../calls.adt", "calls.adt"},
      {"../calls.adt", std::nullopt},
      {"sub/../../calls.adt", std::nullopt},
      {"..\\calls.adt", std::nullopt},
      {"/etc/calls.adt", std::nullopt},
      {"\\\\server\\share\\calls.adt", std::nullopt},
      {"C:\\data\\calls.adt", std::nullopt},
      {"c:calls.adt", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    // A failure message names the input.
    EXPECT_EQ(safeEntryPath(QString::fromUtf8(c.name)), c.expected) << c.name;
  }
}

class ArchiveTest : public BackupFixture {};

TEST_F(ArchiveTest, EntriesFollowTheMasksThenTheFolderWalk) {
  // Includes names that match no mask (notes.txt, a.zip), one in capitals, and files two folders
  // down.
  for (const char* name : {"users.adt", "calls.adt", "calls.adm", "calls.adi", "ads.ini", "notes.txt",
                           "sub/old.adt", "sub/old.adi", "sub/deeper/x.ini", "Names.ADT", "a.zip"}) {
    write(name, name);
  }
  std::vector<int> masksDone;
  writeBackup(data(), inRoot("callfiles.zip"), {}, [&](int mask) { masksDone.push_back(mask); });

  // Grouped by mask in the order the callback reports them. Within a mask, the top folder comes
  // before subfolders, and names sort without regard to case (calls, Names, users). notes.txt and
  // a.zip are left out.
  const QStringList expected{"ads.ini",   "sub/deeper/x.ini", "calls.adt",   "Names.ADT",
                             "users.adt", "sub/old.adt",      "calls.adm",   "calls.adi",
                             "sub/old.adi"};
  EXPECT_EQ(inspectZip(inRoot("callfiles.zip")).names(), expected);
  // The entry list computed for the folder and archive path matches the archive written.
  EXPECT_EQ(backupEntries(data(), inRoot("callfiles.zip")), expected);
  // The callback runs once per mask: four masks, in order.
  EXPECT_EQ(masksDone, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ArchiveTest, ArchivePassesZipfileAndUnzipWithTheRecordedAttributes) {
  const QDateTime stamp(QDate(2024, 3, 9), QTime(14, 25, 36));
  write("calls.adt", QByteArray(300000, 'c'), stamp);
  // A non-ASCII path in a subfolder. It alone should carry the UTF-8 name flag.
  write("Müller/förm.adm", "memo", stamp);
  write("sys.adt", "system", stamp);
  ::chmod(QFile::encodeName(inData("sys.adt")).constData(), 0444);
  const QString archive = inRoot("callfiles.zip");
  writeBackup(data(), archive, {}, {});

  // The standard unzip tool's test mode must accept the archive.
  EXPECT_EQ(runTool("unzip", {"-t", "-q", archive}), 0);
  const ZipInspection zip = inspectZip(archive);
  EXPECT_EQ(zip.firstBadEntry, "");
  EXPECT_EQ(zip.comment, "");
  EXPECT_FALSE(zip.zip64);
  // The subfolder entry comes last, so entries[0] is calls.adt and entries[1] is sys.adt.
  ASSERT_EQ(zip.names(), (QStringList{"calls.adt", "sys.adt", "Müller/förm.adm"}));
  for (const ZipEntryInfo& e : zip.entries) {
    SCOPED_TRACE(e.name.toStdString());
    EXPECT_EQ(e.method, 8);               // deflate
    EXPECT_EQ(e.flags & 0x6, 0x4);        // the "fast" compression option
    EXPECT_EQ(e.flags & 0x1, 0);          // not encrypted
    EXPECT_EQ(e.flags & 0x800, e.name.startsWith("M") ? 0x800 : 0);  // UTF-8 names only
    EXPECT_EQ(e.system, 3);               // Unix attributes in the high half
    EXPECT_EQ(e.time, stamp);
    EXPECT_FALSE(e.zip64);
  }
  // The Unix mode sits in the high 16 bits of the external attributes.
  EXPECT_EQ((zip.entries[1].attributes >> 16) & 0777, 0444u);
  EXPECT_EQ(zip.entries[1].attributes & 0x1, 0x1u);  // DOS read-only
  // calls.adt records whatever mode it was created with, not a fixed one.
  EXPECT_EQ((zip.entries[0].attributes >> 16) & 0777, modeOf(inData("calls.adt")));
}

TEST_F(ArchiveTest, RoundTripRestoresContentsFoldersTimesAndPermissions) {
  const QDateTime stamp(QDate(2023, 11, 30), QTime(8, 0, 2));
  // A megabyte of one byte plus a different tail, so a cut-short restore cannot match.
  write("calls.adt", QByteArray(1 << 20, 'x') + "end", stamp);
  write("sub/old.adt", "older table", stamp);
  write("sys.adt", "system", stamp);
  ::chmod(QFile::encodeName(inData("sys.adt")).constData(), 0444);
  writeBackup(data(), inRoot("callfiles.zip"), {}, {});

  ArchiveReader reader;
  ASSERT_TRUE(reader.open(inRoot("callfiles.zip")));
  const RestoreReport report = reader.extractAll(inRoot("restored"), {});
  EXPECT_EQ(report.written.size(), 3);
  EXPECT_TRUE(report.refused.isEmpty());
  // The subfolder is created during the restore.
  EXPECT_EQ(filesUnder(inRoot("restored")), (QStringList{"calls.adt", "sub/old.adt", "sys.adt"}));
  for (const char* name : {"calls.adt", "sub/old.adt", "sys.adt"}) {
    const QString restored = inRoot("restored/") + name;
    EXPECT_EQ(read(restored), readData(name)) << name;
    EXPECT_EQ(QFileInfo(restored).lastModified(), stamp) << name;
    // The mode comes back too, so sys.adt is read-only again.
    EXPECT_EQ(modeOf(restored), modeOf(inData(name))) << name;
  }
}

TEST_F(ArchiveTest, RestoresAnArchiveThatInfoZipMade) {
  write("calls.adt", QByteArray(100000, 'q'));
  write("ads.ini", "[Databases]\n");
  write("sub/old.adt", "older");
  // An empty file in an otherwise empty folder.
  write("sub/empty/.keep", "");
  // Run from inside the data folder, so the entry names are relative.
  ASSERT_EQ(runTool("zip", {"-r", "-q", inRoot("infozip.zip"), "."}, data()), 0);

  ArchiveReader reader;
  ASSERT_TRUE(reader.open(inRoot("infozip.zip")));
  const RestoreReport report = reader.extractAll(inRoot("restored"), {});
  EXPECT_TRUE(report.refused.isEmpty()) << report.refused.join("; ").toStdString();
  // The restored tree has the same files as the source tree.
  EXPECT_EQ(filesUnder(inRoot("restored")), filesUnder(data()));
  for (const QString& name : filesUnder(data())) {
    EXPECT_EQ(read(inRoot("restored/") + name), readData(name)) << name.toStdString();
  }
}

// An archive made on Windows may spell a file in other letter case than the data folder
// does; there it replaces that file, and so it does here, instead of landing beside it.
TEST_F(ArchiveTest, AnEntrySpelledInOtherLetterCaseReplacesTheFileOfThatName) {
  write("calls.adt", "old calls");
  write("Notes.ini", "old notes");
  write("sub/old.adt", "old sub");
  // Three entries spelled differently from existing files, and one with no existing file.
  craftArchive(inRoot("windows.zip"), {{"CALLS.ADT", "new calls"}, {"notes.INI", "new notes"},
                                       {"SUB/OLD.ADT", "new sub"}, {"USERS.ADT", "new users"}});
  ArchiveReader reader;
  ASSERT_TRUE(reader.open(inRoot("windows.zip")));
  // Answers yes to every overwrite question.
  const RestoreReport report = reader.extractAll(data(), [](const QString&) { return velmor::Answer::YesToAll; });
  EXPECT_TRUE(report.refused.isEmpty()) << report.refused.join("; ").toStdString();
  EXPECT_EQ(readData("calls.adt"), "new calls");
  EXPECT_EQ(readData("Notes.ini"), "new notes");
  EXPECT_EQ(readData("sub/old.adt"), "new sub");
  EXPECT_EQ(readData("USERS.ADT"), "new users");  // nothing to replace: the archive's spelling
  // No second copy sits beside any original, and the existing spellings, including the folder
  // "sub", are kept.
  EXPECT_EQ(filesUnder(data()), (QStringList{"Notes.ini", "USERS.ADT", "calls.adt", "sub/old.adt"}));
}

TEST_F(ArchiveTest, DamagedEntryLeavesTheOldFileWholeAndIsReported) {
  const QByteArray fresh(4096, 'N');
  craftArchive(inRoot("damaged.zip"), {{"calls.adt", fresh}, {"users.adt", "users"}});
  // Flip one byte of the stored contents, so the entry fails its CRC check.
  QByteArray bytes = read(inRoot("damaged.zip"));
  // A byte 1000 into the run of 'N's inside the archive.
  const qsizetype at = bytes.indexOf(fresh) + 1000;
  bytes[at] = 'X';
  writeFile(inRoot("damaged.zip"), bytes);
  // The old file exists before the restore, so it is an overwrite target.
  write("calls.adt", "the old table");

  ArchiveReader reader;
  ASSERT_TRUE(reader.open(inRoot("damaged.zip")));
  const RestoreReport report = reader.extractAll(data(), [](const QString&) { return velmor::Answer::YesToAll; });
  EXPECT_EQ(readData("calls.adt"), "the old table");
  // The sound entry is still restored: one bad entry does not stop the rest.
  EXPECT_EQ(readData("users.adt"), "users");
  ASSERT_EQ(report.refused.size(), 1);
  EXPECT_TRUE(report.refused[0].startsWith("calls.adt: damaged")) << report.refused[0].toStdString();
  EXPECT_EQ(filesUnder(data()), (QStringList{"calls.adt", "users.adt"}));  // no temporary left behind
}

TEST_F(ArchiveTest, FolderWithoutMatchingFilesReplacesTheArchiveWithAnEmptyOne) {
  write("notes.txt", "not a table");
  // A file that is not a zip sits at the target path.
  writeFile(inRoot("callfiles.zip"), "an older archive");
  writeBackup(data(), inRoot("callfiles.zip"), {}, {});
  // The target becomes a readable zip with no entries.
  EXPECT_TRUE(inspectZip(inRoot("callfiles.zip")).entries.empty());
}

// An archive named as one of the files the backup takes would be written over that file.
TEST_F(ArchiveTest, AnArchiveNamedAsAFileOfTheDataFolderIsRefusedAndTheFileKept) {
  write("calls.adt", "the calls");
  write("sub/names.adt", "the names");
  write("ads.ini", "[Databases]\n");
  for (const char* name : {"calls.adt", "sub/names.adt", "ads.ini"}) {
    SCOPED_TRACE(name);
    try {
      // The target equals an entry path, in the top folder and in a subfolder.
      writeBackup(data(), inData(name), {}, {});
      ADD_FAILURE() << "written";
    } catch (const velmor::Error& e) {
      // The error text gives the reason.
      EXPECT_NE(e.text().find("would destroy it"), std::string::npos) << e.text();
    }
  }
  EXPECT_EQ(readData("calls.adt"), "the calls");
  EXPECT_EQ(readData("sub/names.adt"), "the names");
  EXPECT_EQ(readData("ads.ini"), "[Databases]\n");
  // An archive inside the folder under a name of its own is still no entry of itself.
  writeBackup(data(), inData("callfiles.zip"), {}, {});
  // The archive written into the folder is not among its own entries.
  EXPECT_EQ(inspectZip(inData("callfiles.zip")).names(), (QStringList{"ads.ini", "calls.adt", "sub/names.adt"}));
}

TEST_F(ArchiveTest, TableInUseStopsTheBackupNamingItAndKeepsTheOldArchive) {
  // One held table in the top folder, one in a subfolder named in capitals.
  for (const char* held : {"calls.adt", "sub/NAMES.ADT"}) {
    SCOPED_TRACE(held);
    // All files are written again each round, so both rounds start alike.
    write("calls.adt", "table");
    write("calls.adm", "memo");
    write("sub/NAMES.ADT", "table");
    writeFile(inRoot("callfiles.zip"), "the older archive");
    const QString heldPath = inData(held);
    try {
      // Only the held path counts as in use.
      writeBackup(data(), inRoot("callfiles.zip"), [&](const QString& path) { return path == heldPath; }, {});
      ADD_FAILURE() << "the backup went through";
    } catch (const velmor::Error& e) {
      // The message names the full path of the held table.
      EXPECT_NE(e.text().find(heldPath.toStdString()), std::string::npos) << e.text();
    }
    // The older archive is kept byte for byte.
    EXPECT_EQ(read(inRoot("callfiles.zip")), "the older archive");
  }
}

// A write that fails part way (here through the file-size limit, as a full disk would)
// stops the restore and leaves the old file whole, with no temporary file behind.
TEST_F(ArchiveTest, FailedWriteStopsTheRestoreAndKeepsTheOldFile) {
  // A 1 MiB entry against a 64 KiB file-size limit.
  craftArchive(inRoot("big.zip"), {{"calls.adt", QByteArray(1 << 20, 'N')}});
  write("calls.adt", "the old table");

  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // Going past the limit would raise SIGXFSZ, which ends the process by default. With it ignored,
  // the write fails with an error instead.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  // Lowers only the soft limit, so the saved value can be set back.
  limited.rlim_cur = 64 * 1024;
  ::setrlimit(RLIMIT_FSIZE, &limited);
  bool raised = false;
  try {
    ArchiveReader reader;
    ASSERT_TRUE(reader.open(inRoot("big.zip")));
    // Expected to raise; if it returns, raised stays false.
    reader.extractAll(data(), [](const QString&) { return velmor::Answer::Yes; });
  } catch (const velmor::FileWriteError& e) {
    raised = true;
    EXPECT_NE(e.text().find("Unable to write to " + inData("calls.adt").toStdString()), std::string::npos)
        << e.text();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_TRUE(raised);
  EXPECT_EQ(readData("calls.adt"), "the old table");
  // Only the old file remains, with no temporary beside it.
  EXPECT_EQ(filesUnder(data()), QStringList{"calls.adt"});
}
