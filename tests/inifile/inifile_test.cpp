#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "core/errors.h"
#include "inifile/inifile.h"

using namespace velmor;

namespace {

// Every helper defaults to ads.ini in the test's temporary folder, so a test names a file only
// when it needs a second one.
class IniFileTest : public testing::Test {
 protected:
  QString path(const QString& name = "ads.ini") const { return dir.filePath(name); }

  // The bytes go out unchanged because the file is not opened in text mode, so CRLF cases reach
  // the disk as written; a failed ASSERT here leaves only put, not the calling test.
  void put(const QByteArray& bytes, const QString& name = "ads.ini") {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // "<missing>" stands for an unopenable file, so a test that expects real bytes fails visibly
  // instead of matching an empty file.
  QByteArray contents(const QString& name = "ads.ini") const {
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir dir;
};

// Only a null QByteArray() in `before` means no file; "" is empty but not null and writes an empty
// file first, as EmptyFileGetsTheSection needs.
struct WriteCase {
  const char* name;
  QByteArray before;  // empty: no file at all
  const char* section;
  const char* key;
  const char* value;
  QByteArray after;
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class IniWriteRules : public IniFileTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(IniWriteRules, ChangesOnlyTheOneKey) {
  const WriteCase& c = GetParam();
  // isNull, not isEmpty, is what separates the missing-file case from the empty-file case.
  if (!c.before.isNull()) put(c.before);
  ini::writeString(path(), c.section, c.key, c.value);
  EXPECT_EQ(contents(), c.after);
}

// The last argument turns each case's name into the test's name, so names must stay unique and
// made of letters, digits and underscores. In
// MissingKeyGoesToTheEndOfItsSectionBeforeTheBlankLines, Version=0 lands right after
// velmorcalls=/d;A and before the two blank lines; in
// MissingSectionGoesToTheEndInTheFilesLineEnding one blank CRLF line separates the new section
// from [Other].
INSTANTIATE_TEST_SUITE_P(
    Files, IniWriteRules,
    testing::Values(
        WriteCase{"MissingFileIsCreated", QByteArray(), "Databases", "velmorcalls", "/srv/calls;A",
                  "[Databases]\nvelmorcalls=/srv/calls;A\n"},
        WriteCase{"EmptyFileGetsTheSection", "", "Databases", "velmorcalls", "",
                  "[Databases]\nvelmorcalls=\n"},
        WriteCase{"CrlfValueReplacedInPlaceAmongOtherSectionsAndComments",
                  "; workstation settings\r\n[Other]\r\nvelmorcalls=keep\r\n\r\n"
                  "[Databases]\r\n; the shared folder\r\nvelmorcalls=/old;A\r\nVersion=0\r\n\r\n"
                  "[After]\r\nx = 1\r\n",
                  "Databases", "velmorcalls", "/new;A",
                  "; workstation settings\r\n[Other]\r\nvelmorcalls=keep\r\n\r\n"
                  "[Databases]\r\n; the shared folder\r\nvelmorcalls=/new;A\r\nVersion=0\r\n\r\n"
                  "[After]\r\nx = 1\r\n"},
        WriteCase{"LfValueReplacedInPlace", "[Databases]\nvelmorcalls=/old;A\nVersion=0\n",
                  "Databases", "velmorcalls", "/new;A",
                  "[Databases]\nvelmorcalls=/new;A\nVersion=0\n"},
        WriteCase{"OtherLetterCaseKeepsTheFilesSpellingAndBlanks",
                  "[DATABASES]\n  VelmorCalls = /old;A\n", "Databases", "velmorcalls", "/new;A",
                  "[DATABASES]\n  VelmorCalls = /new;A\n"},
        WriteCase{"MissingKeyGoesToTheEndOfItsSectionBeforeTheBlankLines",
                  "[Databases]\r\nvelmorcalls=/d;A\r\n\r\n\r\n[Other]\r\na=1\r\n", "Databases",
                  "Version", "0",
                  "[Databases]\r\nvelmorcalls=/d;A\r\nVersion=0\r\n\r\n\r\n[Other]\r\na=1\r\n"},
        WriteCase{"MissingKeyInAnEmptySection", "[Databases]\n[Other]\na=1\n", "Databases",
                  "velmorcalls", "", "[Databases]\nvelmorcalls=\n[Other]\na=1\n"},
        WriteCase{"MissingSectionGoesToTheEndInTheFilesLineEnding",
                  "[Other]\r\na=1\r\n", "Databases", "velmorcalls", "/d;A",
                  "[Other]\r\na=1\r\n\r\n[Databases]\r\nvelmorcalls=/d;A\r\n"},
        WriteCase{"LastLineWithoutEndingGetsOne", "[Databases]\r\nvelmorcalls=/d;A", "Databases",
                  "Version", "0", "[Databases]\r\nvelmorcalls=/d;A\r\nVersion=0\r\n"},
        WriteCase{"CommentedKeyIsNotTheKey", "[Databases]\n;velmorcalls=/old;A\n", "Databases",
                  "velmorcalls", "/new;A",
                  "[Databases]\n;velmorcalls=/old;A\nvelmorcalls=/new;A\n"},
        WriteCase{"SameKeyInAnotherSectionIsLeftAlone",
                  "[Other]\nvelmorcalls=x\n\n[Databases]\nVersion=0\n", "Databases",
                  "velmorcalls", "/d;A",
                  "[Other]\nvelmorcalls=x\n\n[Databases]\nVersion=0\nvelmorcalls=/d;A\n"},
        WriteCase{"ByteOrderMarkIsKept", "\xEF\xBB\xBF[Databases]\nvelmorcalls=/old;A\n",
                  "Databases", "velmorcalls", "/n\xC3\xA9w;A",
                  "\xEF\xBB\xBF[Databases]\nvelmorcalls=/n\xC3\xA9w;A\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReadCase {
  const char* name;
  QByteArray file;
  const char* section;
  const char* key;
  QString expected;  // fallback is "<none>"
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IniReadRules : public IniFileTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadRules, FindsTheValue) {
  const ReadCase& c = GetParam();
  // Same null rule as the write cases: QByteArray() leaves no file at all.
  if (!c.file.isNull()) put(c.file);
  EXPECT_EQ(ini::readString(path(), c.section, c.key, "<none>"), c.expected);
}

// These cases fix the lookup rules: section and key names match in any letter case with blanks
// trimmed, the value is trimmed too, a key under a later section or behind ';' is not found, the
// first of two equal keys wins, and only the first '=' splits key from value.
INSTANTIATE_TEST_SUITE_P(
    Files, IniReadRules,
    testing::Values(
        ReadCase{"MissingFile", QByteArray(), "Databases", "velmorcalls", "<none>"},
        ReadCase{"MissingSection", "[Other]\nvelmorcalls=x\n", "Databases", "velmorcalls",
                 "<none>"},
        ReadCase{"MissingKey", "[Databases]\nVersion=0\n", "Databases", "velmorcalls", "<none>"},
        ReadCase{"EmptyValueIsNoFallback", "[Databases]\nvelmorcalls=\n", "Databases",
                 "velmorcalls", ""},
        ReadCase{"NamesMatchInAnyCaseAndBlanksAreTrimmed",
                 "[ databases ]\r\n  VELMORCALLS  =  /srv/calls;A  \r\n", "Databases",
                 "velmorcalls", "/srv/calls;A"},
        ReadCase{"KeyOfTheNextSectionIsNotTaken", "[Databases]\n[Other]\nvelmorcalls=x\n",
                 "Databases", "velmorcalls", "<none>"},
        ReadCase{"CommentIsNoKey", "[Databases]\n; velmorcalls=x\n", "Databases", "velmorcalls",
                 "<none>"},
        ReadCase{"FirstOfTwoLinesWins", "[Databases]\nvelmorcalls=a\nvelmorcalls=b\n",
                 "Databases", "velmorcalls", "a"},
        ReadCase{"ValueMayHoldEqualsSigns", "[Databases]\nk=a=b\n", "Databases", "k", "a=b"},
        ReadCase{"ByteOrderMarkBeforeTheFirstSection", "\xEF\xBB\xBF[Databases]\nk=v\n",
                 "Databases", "k", "v"}),
    [](const auto& info) { return std::string(info.param.name); });

// A 3000-character value ("/" plus 2999) is written in full but read back as its first 2047
// characters; a value of exactly 2047 comes back whole, so 2047 is the largest length returned
// uncut.
TEST_F(IniFileTest, LongValueIsReadCutTo2047Characters) {
  const QString longValue = "/" + QString(2999, QLatin1Char('x'));
  ini::writeString(path(), "Databases", "velmorcalls", longValue);
  EXPECT_EQ(contents(), "[Databases]\nvelmorcalls=" + longValue.toUtf8() + "\n");
  EXPECT_EQ(ini::readString(path(), "Databases", "velmorcalls"), longValue.left(2047));

  const QString exact = QString(2047, QLatin1Char('y'));
  ini::writeString(path(), "Databases", "velmorcalls", exact);
  EXPECT_EQ(ini::readString(path(), "Databases", "velmorcalls"), exact);
}

// Integers are written as decimal text and appended in call order to the new file; readInteger
// gives the fallback 9 both for the non-numeric "seven" and for a missing key.
TEST_F(IniFileTest, IntegersReadBackAndTextFallsBack) {
  ini::writeInteger(path(), "Databases", "Version", 0);
  ini::writeInteger(path(), "Databases", "Count", -42);
  ini::writeString(path(), "Databases", "Word", "seven");
  EXPECT_EQ(contents(), "[Databases]\nVersion=0\nCount=-42\nWord=seven\n");
  EXPECT_EQ(ini::readInteger(path(), "Databases", "Version", 9), 0);
  EXPECT_EQ(ini::readInteger(path(), "databases", "COUNT", 9), -42);
  EXPECT_EQ(ini::readInteger(path(), "Databases", "Word", 9), 9);
  EXPECT_EQ(ini::readInteger(path(), "Databases", "Missing", 9), 9);
}

TEST_F(IniFileTest, ReadOnlyFileRefusesTheWriteWithItsFullPathAndStaysAsItWas) {
  const QByteArray before = "[Databases]\r\nvelmorcalls=/old;A\r\n";
  put(before);
  // All write bits are taken away; the expected message and the unchanged bytes below both rest on
  // the write being refused.
  QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  // Written relative to the current folder, the message still names the full path.
  const QString saved = QDir::currentPath();
  QDir::setCurrent(dir.path());
  try {
    ini::writeString("ads.ini", "Databases", "velmorcalls", "/new;A");
    // ADD_FAILURE records the failure without leaving the test, so the current folder is still put
    // back below.
    ADD_FAILURE() << "the write went through";
  } catch (const FileWriteError& e) {
    EXPECT_EQ(QString::fromStdString(e.text()),
              "Unable to write to " + QFileInfo(path()).absoluteFilePath());
  }
  QDir::setCurrent(saved);
  // A refused write must leave the old bytes, CRLF endings included.
  EXPECT_EQ(contents(), before);
}

// The folder "gone" is never made, so the write has to fail rather than create folders, and no
// file may appear.
TEST_F(IniFileTest, FolderThatIsMissingRefusesTheWrite) {
  const QString file = dir.filePath("gone/ads.ini");
  EXPECT_THROW(ini::writeString(file, "Databases", "velmorcalls", ""), FileWriteError);
  EXPECT_FALSE(QFile::exists(file));
}

// Both a "\n" and a lone "\r" are refused, and the file stays as it was after both attempts.
TEST_F(IniFileTest, LineBreakInAValueIsRefusedSoItCannotAddKeys) {
  put("[Databases]\nvelmorcalls=/old;A\n");
  EXPECT_THROW(ini::writeString(path(), "Databases", "velmorcalls", "/x;A\n[Evil]\nk=v"),
               FileWriteError);
  EXPECT_THROW(ini::writeString(path(), "Databases", "velmorcalls", "/x;A\rk=v"),
               FileWriteError);
  EXPECT_EQ(contents(), "[Databases]\nvelmorcalls=/old;A\n");
}

TEST_F(IniFileTest, ReplacingTheFileKeepsItsPermissionsAndLeavesNoTemporaryFiles) {
  put("[Databases]\nvelmorcalls=/old;A\n");
  // Read and write for the owner, read only for group and others.
  const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
  QFile::setPermissions(path(), mode);
  ini::writeString(path(), "Databases", "velmorcalls", "/new;A");
  // Owner, group and others; the "user" bits only repeat the owner's for this process.
  constexpr int kOwnerGroupOther = 0x7077;
  EXPECT_EQ(QFile::permissions(path()) & kOwnerGroupOther, mode & kOwnerGroupOther);
  // QDir::Hidden also lists dot-named files, so a temporary file left beside ads.ini would show up
  // here.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ads.ini"});
}

}  // namespace

namespace {

// Makes a folder take no new file while its files stay writable: its write permission
// taken away, or for a user whom permissions do not stop (root), the immutable flag.
class NoNewFiles {
 public:
  // `active_` records whether the change took hold; the destructor undoes it only then. Mode 0555
  // keeps read and search for everyone but takes away write, which is what creating a file in the
  // folder needs.
  explicit NoNewFiles(const QString& folder) : folder_(QFile::encodeName(folder)) {
    if (::geteuid() != 0) {
      active_ = ::chmod(folder_.constData(), 0555) == 0;
      return;
    }
    active_ = setImmutable(true);
  }
  ~NoNewFiles() {
    if (!active_) return;
    // Puts back write permission with 0755 so the temporary folder and its files can be removed
    // after the test.
    if (::geteuid() != 0) ::chmod(folder_.constData(), 0755);
    else setImmutable(false);
  }
  bool active() const { return active_; }

 private:
  // Reads the folder's inode flags, sets or clears only the immutable bit and writes them back;
  // false when open or either ioctl fails, with the descriptor closed once open succeeded.
  bool setImmutable(bool on) {
    const int fd = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  QByteArray folder_;
  bool active_ = false;
};

}  // namespace

// The folder takes no new file, so a write cannot go through a new file beside this one; the file
// must be changed in its own place. `before` has no final line ending and a spaced key, both of
// which must survive.
TEST_F(IniFileTest, FolderThatTakesNoNewFileGetsTheFileRewrittenInPlace) {
  const QByteArray before =
      "; workstation settings\r\n[Other]\r\nkey=kept\r\n\r\n[Databases]\r\nvelmorcalls=/old;A\r\n"
      "Version=0\r\nextra = also kept\r\n[Last]\r\nz=1";
  put(before);
  NoNewFiles guard(dir.path());
  if (!guard.active()) GTEST_SKIP() << "the folder cannot be made read-only here";
  // The longer value makes the file grow; writing Version with its current value 0 must change
  // nothing.
  ini::writeString(path(), "Databases", "velmorcalls", "/a/much/longer/folder/than/before;A");
  ini::writeString(path(), "Databases", "Version", "0");
  EXPECT_EQ(contents(), QByteArray(before).replace("/old;A", "/a/much/longer/folder/than/before;A"));
  ini::writeString(path(), "Databases", "velmorcalls", "/s;A");  // shorter: nothing of the old text stays
  EXPECT_EQ(contents(), QByteArray(before).replace("/old;A", "/s;A"));
  // Nothing besides ads.ini may be left in the folder after the writes in place.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ads.ini"});
  // A file that does not exist yet cannot be made there.
  EXPECT_THROW(ini::writeString(path("new.ini"), "Databases", "velmorcalls", "/x;A"), FileWriteError);
}
