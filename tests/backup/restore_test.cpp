// What a restore may replace: never a table a program holds open, never anything
// through a link in the data folder, never a file with an entry that fails its recorded
// size or CRC; and a write that fails says why.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <sys/mount.h>

#include "backup/archive.h"
#include "backup/tablelock.h"
#include "backupfixture.h"
#include "core/errors.h"
#include "core/messages.h"
#include "table/table.h"

using velmor::Answer;
using velmor::BoxKind;
using velmor::Messages;
using namespace velmor::backup;
namespace table = velmor::table;

namespace {

// Gives a Qt path as the 8-bit file-system name that the table engine takes.
std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Overwrites a little-endian 32-bit field of an entry's local and central headers.
void patchHeaders(QByteArray& zip, int localOffset, int centralOffset, quint32 value) {
  // Stores value little-endian, so 0x12345678 becomes the bytes 78 56 34 12.
  auto put = [&](qsizetype at) {
    for (int i = 0; i < 4; ++i) zip[at + i] = char((value >> (8 * i)) & 0xFF);
  };
  // indexOf finds the first local and the first central header signature, so only the archive's
  // first entry is patched; craftArchive puts calls.adt first.
  put(zip.indexOf("PK\x03\x04") + localOffset);
  put(zip.indexOf("PK\x01\x02") + centralOffset);
}

int questionsAskedOf(const std::vector<velmor::ShownBox>& shown) {
  int n = 0;
  // The bool adds 1 for each Question box and 0 for every other kind.
  for (const auto& box : shown) n += box.kind == BoxKind::Question;
  return n;
}

}  // namespace

class RestoreTest : public BackupFixture {
 protected:
  void TearDown() override {
    // The held table is released before the fixture's TearDown, so the helper process has closed
    // it before permissions are reset and the folder is removed.
    releaseHeldTable();
    BackupFixture::TearDown();
  }

  // Engine tables of a small data folder, each with one row naming `marker`.
  void createTables(const std::string& marker) {
    // calls.adt and users.adt share one definition: a 30-character name, a memo field and one
    // index on the name.
    table::TableDef def;
    def.fields = {{"DName", table::FieldType::Character, 30}, {"DDetails", table::FieldType::Memo, 0}};
    def.indexes = {{"DNAME", {"DName"}}};
    for (const char* name : {"calls.adt", "users.adt"}) {
      const std::string path = native(inData(name));
      // Table, memo and index files are removed first so that create starts from nothing; the .adt
      // name is rewritten to reach the .adm and .adi files.
      QFile::remove(inData(name));
      QFile::remove(inData(QString(name).replace(".adt", ".adm")));
      QFile::remove(inData(QString(name).replace(".adt", ".adi")));
      ASSERT_TRUE(table::Table::create(path, def).isOk());
      auto t = table::Table::open(path);
      ASSERT_TRUE(t.isOk()) << t.status().message();
      ASSERT_TRUE((*t)->append({table::Value(marker), table::Value(marker + " details")}).isOk());
    }
  }

  // Returns the first row's name, or an error text or "<empty>" in angle brackets, so a failed
  // comparison shows why.
  std::string firstName(const QString& name) {
    auto t = table::Table::open(native(inData(name)));
    if (!t) return "<" + t.status().message() + ">";
    auto row = (*t)->first(-1);
    return row ? (*t)->read(*row).value()[0].text() : "<empty>";
  }

  // Two snapshots compare equal only when no file in the data folder was added, removed or
  // changed.
  std::map<QString, QByteArray> snapshot() {
    std::map<QString, QByteArray> files;
    for (const QString& name : filesUnder(data())) files[name] = readData(name);
    return files;
  }

  void holdTableInAnotherProcess(const QString& name) {
    holder_ = std::make_unique<QProcess>();
    // The test waits for the helper's "open" line, so the table is surely open before the restore
    // runs.
    holder_->start(HOLDTABLE_PROGRAM, {inData(name)});
    ASSERT_TRUE(holder_->waitForStarted());
    ASSERT_TRUE(holder_->waitForReadyRead(10000)) << holder_->readAllStandardError().toStdString();
    ASSERT_EQ(holder_->readLine().trimmed(), "open");
  }
  void releaseHeldTable() {
    if (!holder_) return;
    // Closing standard input ends the helper's read loop, so it exits and closes the table.
    holder_->closeWriteChannel();
    holder_->waitForFinished(10000);
    holder_.reset();
  }

  std::unique_ptr<QProcess> holder_;
};

TEST_F(RestoreTest, TableHeldOpenElsewhereStopsTheRestoreBeforeAnyFileIsWritten) {
  createTables("archived");
  auto window = openWindow({}, &tableHeldOpen);
  // The backup runs with the same in-use check and must show nothing. The tables are then
  // rewritten so a restore has rows to replace.
  backup(*window, inRoot("callfiles.zip"));
  ASSERT_TRUE(Messages::shown().empty()) << Messages::shownTexts().join("|").toStdString();
  createTables("typed after the backup");
  const auto before = snapshot();

  // Only calls.adt is held. The single error box naming it and the unchanged snapshot show that
  // users.adt, though free, was not written either.
  holdTableInAnotherProcess("calls.adt");
  Messages::queueAnswer(Answer::YesToAll);
  restore(*window, inRoot("callfiles.zip"));
  ASSERT_EQ(Messages::shown().size(), 1u) << Messages::shownTexts().join("|").toStdString();
  EXPECT_EQ(Messages::shown()[0].kind, BoxKind::ErrorBox);
  EXPECT_TRUE(Messages::shown()[0].text.contains(inData("calls.adt"))) << Messages::shown()[0].text.toStdString();
  EXPECT_EQ(snapshot(), before) << "users.adt is free, but nothing may be written";
  EXPECT_FALSE(window->Progress->isVisible());
  EXPECT_FALSE(window->lblprogress->isVisible());
  EXPECT_TRUE(window->btnExit->isEnabled());

  // Once the table is released, the same restore asks one question, answered yes to all, and both
  // tables come back with the archived row.
  releaseHeldTable();
  Messages::clearShown();
  Messages::queueAnswer(Answer::YesToAll);
  restore(*window, inRoot("callfiles.zip"));
  EXPECT_EQ(questionsAskedOf(Messages::shown()), 1) << Messages::shownTexts().join("|").toStdString();
  EXPECT_EQ(firstName("calls.adt"), "archived");
  EXPECT_EQ(firstName("users.adt"), "archived");
  EXPECT_EQ(window->lblprogress->text(), "Restore Completed - Click Exit");
}

// While the restore runs (here: while it waits for the user's answer), a program that
// starts cannot open a table that is being replaced, and is told why.
TEST_F(RestoreTest, TablesBeingReplacedCannotBeOpenedUntilTheRestoreEnds) {
  createTables("archived");
  // writeBackup is called directly, with no window. The tables are then rewritten so extraction
  // finds existing files to ask about.
  writeBackup(data(), inRoot("callfiles.zip"), {}, {});
  createTables("typed after the backup");
  ArchiveReader reader;
  ASSERT_TRUE(reader.open(inRoot("callfiles.zip")));
  std::string openedMeanwhile;
  // The answer callback runs while extraction waits for the user; opening users.adt inside it must
  // fail with the in-use message.
  reader.extractAll(data(), [&](const QString&) {
    auto t = table::Table::open(native(inData("users.adt")));
    openedMeanwhile = t ? "opened" : t.status().message();
    return Answer::YesToAll;
  }, &tableHeldOpen);
  EXPECT_NE(openedMeanwhile.find("users.adt: the table is in use"), std::string::npos) << openedMeanwhile;
  EXPECT_EQ(firstName("users.adt"), "archived");
  // After extraction ends, calls.adt must no longer be reported open.
  EXPECT_FALSE(table::isTableOpen(native(inData("calls.adt"))));
}

// A program that died in the middle of a post leaves its log beside the table. The
// restore replaces the table whole, so that log belongs to files that are gone and must
// never be applied to the restored ones.
TEST_F(RestoreTest, PostOfADeadWriterIsNotAppliedToTheRestoredTable) {
  createTables("archived");
  writeBackup(data(), inRoot("callfiles.zip"), {}, {});
  createTables("typed after the backup");
  QProcess dying;
  // The helper is started with "crash" and the table path and must exit with code 3 before the
  // restore is run.
  dying.start(HOLDTABLE_PROGRAM, {"crash", inData("calls.adt")});
  ASSERT_TRUE(dying.waitForFinished(10000));
  ASSERT_EQ(dying.exitCode(), 3) << dying.readAllStandardError().toStdString();

  ArchiveReader reader;
  ASSERT_TRUE(reader.open(inRoot("callfiles.zip")));
  reader.extractAll(data(), [](const QString&) { return Answer::YesToAll; }, &tableHeldOpen);
  EXPECT_EQ(firstName("calls.adt"), "archived");
  auto calls = table::Table::open(native(inData("calls.adt")));
  ASSERT_TRUE(calls.isOk()) << calls.status().message();
  // A single row and a passing verify show that nothing logged beside the old table reached the
  // restored one.
  EXPECT_EQ((*calls)->rowCount(), 1u);
  EXPECT_TRUE((*calls)->verify().isOk()) << (*calls)->verify().message();
}

// A name too long for its slot lives in the memo file, which a table of character fields
// alone has as well: the archive carries it and the restore puts it back.
TEST_F(RestoreTest, ANameKeptInTheMemoFileOfATableWithoutMemoFieldsComesBackWhole) {
  const std::string name = "ánné-Sophié Dûpont-Lévêque de Montmorçy";  // 39 characters, 46 bytes
  const std::string path = native(inData("name.adt"));
  ASSERT_TRUE(table::Table::create(path, {{{"FName", table::FieldType::Character, 40}}, {}}).isOk());
  {
    auto t = table::Table::open(path);
    ASSERT_TRUE(t.isOk());
    ASSERT_TRUE((*t)->append({table::Value(name)}).isOk());
  }
  // Checking for name.adm before the backup makes sure the case under test really arises.
  ASSERT_TRUE(QFileInfo::exists(inData("name.adm")));
  writeBackup(data(), inRoot("callfiles.zip"), {}, {});
  // Both files are deleted, so the restored name can only come from the archive.
  for (const char* file : {"name.adt", "name.adm"}) ASSERT_TRUE(QFile::remove(inData(file)));
  ArchiveReader reader;
  ASSERT_TRUE(reader.open(inRoot("callfiles.zip")));
  reader.extractAll(data(), [](const QString&) { return Answer::YesToAll; }, &tableHeldOpen);
  EXPECT_EQ(firstName("name.adt"), name);
}

TEST_F(RestoreTest, LinksInTheDataFolderAreNeverWrittenThrough) {
  writeFile(inRoot("outside/victim.adt"), "outside file");
  writeFile(inRoot("outside/other.adt"), "outside file");
  // victim.adt links to a file and linked to a folder, both outside the data folder.
  ASSERT_TRUE(QFile::link(inRoot("outside/victim.adt"), inData("victim.adt")));
  ASSERT_TRUE(QFile::link(inRoot("outside"), inData("linked")));
  write("real/kept.adt", "old");
  // The entries would write through the file link and into and under the folder link. They also
  // replace a real file and add a new folder.
  craftArchive(inRoot("crafted.zip"), {{"victim.adt", "evil"},
                                       {"linked/other.adt", "evil"},
                                       {"linked/new.adt", "evil"},
                                       {"linked/", "", CraftedEntry::Folder},
                                       {"real/kept.adt", "new"},
                                       {"fresh/ok.adt", "fine"}});
  ArchiveReader reader;
  ASSERT_TRUE(reader.open(inRoot("crafted.zip")));
  const RestoreReport report = reader.extractAll(data(), [](const QString&) { return Answer::YesToAll; });

  // The outside folder keeps its two files unchanged, gains no new.adt, and both links stay links.
  EXPECT_EQ(filesUnder(inRoot("outside")), (QStringList{"other.adt", "victim.adt"}));
  EXPECT_EQ(read(inRoot("outside/victim.adt")), "outside file");
  EXPECT_EQ(read(inRoot("outside/other.adt")), "outside file");
  EXPECT_TRUE(QFileInfo(inData("victim.adt")).isSymLink());
  EXPECT_TRUE(QFileInfo(inData("linked")).isSymLink());
  EXPECT_EQ(readData("real/kept.adt"), "new");
  EXPECT_EQ(readData("fresh/ok.adt"), "fine");
  // Only the two entries clear of any link are reported written, in archive order.
  EXPECT_EQ(report.written, (QStringList{"real/kept.adt", "fresh/ok.adt"}));
  const QString refused = report.refused.join('\n');
  // Refusals are matched as substrings, so the linked/new.adt and linked/ messages only need to
  // name the linked folder.
  for (const char* name : {"victim.adt: the file in the data folder is a link",
                           "linked/other.adt: the folder linked in the data folder is a link",
                           "linked/new.adt: the folder linked", "linked/: the folder linked"}) {
    EXPECT_TRUE(refused.contains(name)) << name << " in\n" << refused.toStdString();
  }
}

TEST_F(RestoreTest, EntryThatDiffersFromItsRecordedSizeOrCrcKeepsTheOldFile) {
  // At 4096 bytes, a recorded size of 1000 is too small and 1 MiB too large.
  const QByteArray fresh(4096, 'N');
  struct Case {
    const char* what;
    int localOffset, centralOffset;  // of the patched field
    quint32 value;
    const char* reported;
  };
  // Offsets 14 and 22 in the local header, and 16 and 24 in the central header, are where the ZIP
  // format keeps the CRC-32 and the uncompressed size.
  const Case cases[] = {
      {"records fewer bytes than it holds", 22, 24, 1000, "damaged"},
      {"records more bytes than it holds", 22, 24, 1 << 20, "damaged"},
      {"records another CRC", 14, 16, 0x12345678, "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The archive is recrafted on each pass, because the patch changes the file in place.
    craftArchive(inRoot("patched.zip"), {{"calls.adt", fresh}, {"users.adt", "users"}});
    QByteArray bytes = read(inRoot("patched.zip"));
    patchHeaders(bytes, c.localOffset, c.centralOffset, c.value);
    writeFile(inRoot("patched.zip"), bytes);
    // calls.adt exists with old text and users.adt is absent. The damaged entry must leave the old
    // file while the intact entry is still created.
    write("calls.adt", "the old table");
    QFile::remove(inData("users.adt"));

    ArchiveReader reader;
    ASSERT_TRUE(reader.open(inRoot("patched.zip")));
    const RestoreReport report = reader.extractAll(data(), [](const QString&) { return Answer::YesToAll; });
    EXPECT_EQ(readData("calls.adt"), "the old table");
    EXPECT_EQ(readData("users.adt"), "users");
    // Exactly one refusal, and an exact file list, show that no partial or temporary file was left
    // beside the tables.
    ASSERT_EQ(report.refused.size(), 1) << report.refused.join("|").toStdString();
    EXPECT_TRUE(report.refused[0].startsWith(QString("calls.adt: ") + c.reported)) << report.refused[0].toStdString();
    EXPECT_EQ(filesUnder(data()), (QStringList{"calls.adt", "users.adt"}));
  }
}

// A small file system that fills up. Mounting needs the right to mount; without it the
// test is skipped.
class FullDiskTest : public RestoreTest {
 protected:
  void SetUp() override {
    RestoreTest::SetUp();
    small_ = inRoot("small");
    ASSERT_TRUE(QDir().mkpath(small_));
    // A tmpfs limited to 256 KiB gives a disk that fills within the test. mount needs the right to
    // mount, hence the skip.
    if (::mount("tmpfs", QFile::encodeName(small_).constData(), "tmpfs", 0, "size=256k") != 0)
      GTEST_SKIP() << "a small tmpfs cannot be mounted here: " << std::strerror(errno);
    // mounted_ tells TearDown whether there is anything to unmount; a skipped test has nothing
    // mounted.
    mounted_ = true;
  }
  void TearDown() override {
    // MNT_DETACH unmounts even while the mount is still in use, before the base TearDown clears
    // the temporary root.
    if (mounted_) ::umount2(QFile::encodeName(small_).constData(), MNT_DETACH);
    RestoreTest::TearDown();
  }
  QString small_;
  bool mounted_ = false;
};

TEST_F(FullDiskTest, RestoreOnAFullDiskNamesTheCauseAndClearsTheProgress) {
  // 1 MiB stored uncompressed cannot fit in 256 KiB.
  craftArchive(inRoot("big.zip"), {{"calls.adt", QByteArray(1 << 20, 'N')}});
  writeFile(small_ + "/data/calls.adt", "the old table");
  writeAlias(small_ + "/data;A");
  auto window = openWindow();
  // The one Yes answers the question about replacing the existing calls.adt.
  Messages::queueAnswer(Answer::Yes);
  restore(*window, inRoot("big.zip"));
  ASSERT_FALSE(Messages::shown().empty());
  // The last box must be the error naming the system's reason and the file. The old table must
  // stay intact with no partial file beside it.
  const auto& box = Messages::shown().back();
  EXPECT_EQ(box.kind, BoxKind::ErrorBox);
  EXPECT_TRUE(box.text.contains("No space left on device")) << box.text.toStdString();
  EXPECT_TRUE(box.text.contains(small_ + "/data/calls.adt")) << box.text.toStdString();
  EXPECT_EQ(read(small_ + "/data/calls.adt"), "the old table");
  EXPECT_EQ(filesUnder(small_ + "/data"), QStringList{"calls.adt"});
  EXPECT_FALSE(window->Progress->isVisible());
  EXPECT_FALSE(window->lblprogress->isVisible());
  EXPECT_TRUE(window->btnExit->isEnabled());
  EXPECT_TRUE(window->btnBackup->isEnabled());
}

TEST_F(FullDiskTest, BackupOnAFullDiskNamesTheCauseAndClearsTheProgress) {
  // Bytes that do not compress, so the archive cannot fit.
  QByteArray noise(1 << 20, '\0');
  quint32 x = 12345;
  // Each step of a 32-bit linear congruential formula, wrapping mod 2^32, yields one byte from its
  // top eight bits. The fixed seed makes every run write the same bytes.
  for (char& b : noise) b = char((x = x * 1103515245u + 12345u) >> 24);
  write("calls.adt", noise);
  auto window = openWindow();
  // Only the archive goes on the small disk; the data stays in the temporary root.
  backup(*window, small_ + "/callfiles.zip");
  ASSERT_EQ(Messages::shown().size(), 1u);
  EXPECT_TRUE(Messages::shown()[0].text.contains("No space left on device")) << Messages::shown()[0].text.toStdString();
  EXPECT_FALSE(window->Progress->isVisible());
  EXPECT_FALSE(window->lblprogress->isVisible());
  EXPECT_TRUE(window->btnExit->isEnabled());
  EXPECT_TRUE(window->btnRestore->isEnabled());
}
