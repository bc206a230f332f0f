// Start-up: the tables opened at every show of the main window, each failure reported
// by name, older data versions upgraded, the current version recorded.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>

#include "core/errors.h"
#include "core/messages.h"
#include "program.h"
#include "fixture.h"
#include "uAboutBox.h"
#include "udm.h"
#include "umain.h"

using namespace velmor;
using calllog::DataVersion;

namespace {

// The field names as the file spells them, for the renames that change letter case.
std::vector<std::string> storedFieldNames(const std::string& path) {
  // When the table cannot be opened the list stays empty, so hasExactField then reports false
  // rather than failing the test.
  auto t = table::Table::open(path);
  std::vector<std::string> names;
  if (!t) return names;
  for (const auto& f : (*t)->fields()) names.push_back(f.name);
  return names;
}

// The comparison is case-sensitive, so "dphone1" does not match "Dphone1"; this is how the tests
// tell whether a letter-case rename has been applied.
bool hasExactField(const std::string& path, const std::string& name) {
  auto names = storedFieldNames(path);
  return std::find(names.begin(), names.end(), name) != names.end();
}

const QString kConversion = "Performing Conversion From Previous Version - Click OK to continue.";

// One open call with a phone number, in whatever layout the table has now.
void appendCallWithPhone(const std::string& path) {
  // The row is built from the table's current field list, with names compared in lower case, so
  // the same helper works on a calls table before and after the renames; every other field gets an
  // empty value.
  auto t = table::Table::open(path);
  ASSERT_TRUE(t.isOk()) << t.status().message();
  table::Record row;
  for (const auto& f : (*t)->fields()) {
    const QString name = QString::fromStdString(f.name).toLower();
    if (name == "dphone1")
      row.push_back(table::Value("5551234567"));
    else if (name == "dstatus")
      row.push_back(table::Value("Open"));
    else
      row.push_back(table::Value());
  }
  ASSERT_TRUE((*t)->append(row).isOk());
}

}  // namespace

class StartupTest : public CallLogTest {
 protected:
  // Rewrites qversion in the first row of sys.adt, taking the row lock before the update and
  // releasing it afterwards.
  void setStoredVersion(const std::string& text) {
    auto t = table::Table::open(tablePath("sys.adt"));
    ASSERT_TRUE(t.isOk());
    auto first = (*t)->first(-1);
    ASSERT_TRUE(first.has_value());
    auto row = (*t)->read(*first).value();
    row[(*t)->fieldIndex("qversion")] = table::Value(text);
    ASSERT_TRUE((*t)->lockRow(*first).isOk());
    ASSERT_TRUE((*t)->update(*first, row).isOk());
    (*t)->unlockRow(*first);
  }
  // True only when all five renamed fields exist with their new spelling; one field left in its
  // old case makes it false.
  bool fieldChangesRan() {
    return hasExactField(tablePath("areac.adt"), "Aac") &&
           hasExactField(tablePath("calls.adt"), "Dphone1") &&
           hasExactField(tablePath("calls.adt"), "Dphone2") &&
           hasExactField(tablePath("name.adt"), "Fphone1") &&
           hasExactField(tablePath("name.adt"), "Fphone2");
  }
};

// At the current version start-up shows no message, and after the objects are destroyed every byte
// of the folder equals the snapshot taken before.
TEST_F(StartupTest, CurrentVersionShowsNothingAndWritesNothing) {
  makeFolder();
  appendRow("sys.adt", {table::Value("1.80")});
  const QByteArray before = folderBytes();
  createProgram();
  EXPECT_EQ(showMainWindow(), QStringList{});
  destroyApplicationObjects();
  EXPECT_EQ(folderBytes(), before);
}

// Each case builds a folder at an old version. Only the 1.00 calls table that lacks DFDate and
// holds an open call shows the conversion notice. The same table with DFDate, or with no call,
// upgrades silently.
TEST_F(StartupTest, OlderVersionsAreUpgradedOnce) {
  struct Case {
    const char* name;
    DataVersion version;
    bool calls100HasFollowUpDate;
    bool callsHoldARow;  // the test open of the calls table then shows a phone number
    QStringList messages;
  } cases[] = {
      {"1.25", DataVersion::V125, false, true, {}},
      {"1.50", DataVersion::V150, false, false, {}},
      {"1.00 without DFDate", DataVersion::V100, false, true, {kConversion}},
      {"1.00 with DFDate", DataVersion::V100, true, false, {}},
      {"1.00 with DFDate and a call", DataVersion::V100, true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting the fixture and deleting the folder for each case keeps the tables, version and
    // messages of one case out of the next.
    TearDown();
    SetUp();
    QDir(folder_).removeRecursively();
    makeFolder(c.version);
    if (c.calls100HasFollowUpDate) {
      // Adds a DFDate field to the 1.00 calls table, so the upgrade meets a table that already has
      // it.
      ASSERT_TRUE(table::restructure(tablePath("calls.adt"), "DFDate,date,4,", "", "").isOk());
    }
    if (c.callsHoldARow) appendCallWithPhone(tablePath("calls.adt"));
    // Checks the precondition that no rename has run yet, so the checks after start-up prove the
    // upgrade did them.
    EXPECT_FALSE(fieldChangesRan());
    createProgram();
    EXPECT_EQ(showMainWindow(), c.messages);
    EXPECT_TRUE(dm->dbcalls.isActive());
    EXPECT_EQ(fmAboutBox->lblversion->text(), "Version: 1.80");
    destroyApplicationObjects();
    // Whatever the starting version, every case must end with all renames applied, DFDate present
    // and 1.80 stored.
    EXPECT_TRUE(fieldChangesRan());
    EXPECT_TRUE(hasExactField(tablePath("calls.adt"), "DFDate"));
    EXPECT_EQ(storedVersion(), "1.80");
  }
}

// Both an unrecognised version and an empty one skip every rename, yet the stored version is still
// replaced with 1.80.
TEST_F(StartupTest, UnknownOrEmptyVersionIsOverwrittenWithoutUpgrade) {
  for (const char* version : {"9.99", ""}) {
    SCOPED_TRACE(version);
    TearDown();
    SetUp();
    QDir(folder_).removeRecursively();
    makeFolder(DataVersion::V125);
    setStoredVersion(version);
    createProgram();
    EXPECT_EQ(showMainWindow(), QStringList{});
    destroyApplicationObjects();
    EXPECT_FALSE(fieldChangesRan());
    EXPECT_EQ(storedVersion(), "1.80");
  }
}

// With no row in sys.adt, start-up adds one whose qopt20 is false and qdftuser empty.
TEST_F(StartupTest, EmptySystemTableGetsItsFirstRow) {
  makeFolder();
  createProgram();
  EXPECT_EQ(showMainWindow(), QStringList{});
  EXPECT_EQ(dm->dbsys.recordCount(), 1);
  EXPECT_FALSE(dm->dbsys.fieldByName("qopt20").asBoolean());
  EXPECT_EQ(dm->dbsys.fieldByName("qdftuser").asString(), "");
  destroyApplicationObjects();
  EXPECT_EQ(storedVersion(), "1.80");
}

// Only stat fails and is reported by its display name. The two names-by views stay closed even on
// success, so they are excluded from the active check.
TEST_F(StartupTest, OneMissingTableIsReportedAndTheRestOpen) {
  makeFolder();
  QFile::remove(folder_ + "/stat.adt");
  createProgram();
  EXPECT_EQ(showMainWindow(), QStringList{"Error opening Stat File"});
  for (TableComponent* t : dm->tables()) {
    const bool neverOpened = t == &dm->dbnamesbyCompany || t == &dm->dbnamesbyPhone;
    EXPECT_EQ(t->isActive(), t != &dm->dbstat && !neverOpened) << t->name().toStdString();
  }
  destroyApplicationObjects();
  EXPECT_EQ(storedVersion(), "1.80");
}

// With no resolvable alias each of the twelve tables is reported in this order as an information
// box. Then one error box follows, because a step reads the closed System table, and the about box
// version is never set.
TEST_F(StartupTest, NoAliasReportsEveryTableThenTheClosedSystemTable) {
  makeFolder();
  createProgram(/*resolvableAlias=*/false);
  showMainWindow();
  const QStringList expected = {
      "Error opening System File", "Error opening Mask File",  "Error opening Area Codes File",
      "Error opening Calls File",  "Error opening Stat File",  "Error opening Regs File",
      "Error opening Name File",   "Error opening Resp File",  "Error opening Task File",
      "Error opening Users File",  "Error opening Folu File",  "Error opening Work Follow Ups File"};
  const auto& shown = Messages::shown();
  ASSERT_EQ(shown.size(), 13u);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(shown[i].kind, BoxKind::Information);
    EXPECT_EQ(shown[i].text, expected[i]);
  }
  EXPECT_EQ(shown[12].kind, BoxKind::ErrorBox);
  EXPECT_EQ(shown[12].caption, "Quorrin");
  EXPECT_EQ(shown[12].text, "dbsys: Cannot perform this operation on a closed dataset");
  EXPECT_EQ(fmAboutBox->lblversion->text(), "") << "the set-up stops before its last steps";
}

// A set-up that stops on the closed System table never reaches the step that empties
// the area label: the label must be empty from the start.
TEST_F(StartupTest, SetUpStoppedEarlyLeavesTheAreaLabelEmpty) {
  // Both a missing alias and a missing sys.adt end on the closed-dataset error.
  for (const bool noAlias : {true, false}) {
    SCOPED_TRACE(noAlias ? "no alias" : "no sys.adt");
    TearDown();
    SetUp();
    QDir(folder_).removeRecursively();
    makeFolder();
    if (!noAlias) QFile::remove(folder_ + "/sys.adt");
    createProgram(/*resolvableAlias=*/!noAlias);
    const QStringList shown = showMainWindow();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.back(), "dbsys: Cannot perform this operation on a closed dataset");
    EXPECT_EQ(fmmain->lblarea->text(), "");
  }
}

// A calls table held by another process makes the upgrade fail with a single error naming that
// file, and 1.25 is left stored. Once the table is released, the next start performs the whole
// upgrade.
TEST_F(StartupTest, RefusedUpgradeStopsTheSetUpAndRunsAgainAtTheNextStart) {
  makeFolder(DataVersion::V125);
  holdTableInAnotherProcess("calls.adt");
  createProgram();
  showMainWindow();
  const auto& shown = Messages::shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, BoxKind::ErrorBox);
  EXPECT_TRUE(shown[0].text.contains("calls.adt")) << shown[0].text.toStdString();
  destroyApplicationObjects();
  EXPECT_EQ(storedVersion(), "1.25");

  releaseHeldTable();
  createProgram();
  EXPECT_EQ(showMainWindow(), QStringList{});
  destroyApplicationObjects();
  EXPECT_EQ(storedVersion(), "1.80");
  EXPECT_TRUE(fieldChangesRan());
}

// Regs is reported on every show while its file is away. Once the file is back, the next show
// opens it without reporting anything else, and the area label is empty again.
TEST_F(StartupTest, ASecondShowOpensOnlyWhatFailedBefore) {
  makeFolder();
  QFile::rename(folder_ + "/regs.adt", folder_ + "/regs.adt.away");
  createProgram();
  EXPECT_EQ(showMainWindow(), QStringList{"Error opening Regs File"});
  dm->dbcalls.first();
  hideMainWindow();
  EXPECT_EQ(showMainWindow(), QStringList{"Error opening Regs File"});
  QFile::rename(folder_ + "/regs.adt.away", folder_ + "/regs.adt");
  hideMainWindow();
  EXPECT_EQ(showMainWindow(), QStringList{});
  EXPECT_TRUE(dm->dbregs.isActive());
  EXPECT_EQ(fmmain->lblarea->text(), "");
}
