// A table that a program holds open through the engine cannot be added to a backup.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>

#include "backup/tablelock.h"
#include "backupfixture.h"
#include "core/messages.h"
#include "table/table.h"

using velmor::Messages;
namespace table = velmor::table;

class TableLockTest : public BackupFixture {
 protected:
  // Returns the native path of the new table. EXPECT is used rather than ASSERT because fatal
  // assertions need a function that returns void.
  std::string createCalls() {
    const std::string path = QFile::encodeName(inData("calls.adt")).toStdString();
    table::TableDef def;
    def.fields = {{"DName", table::FieldType::Character, 30}, {"DDetails", table::FieldType::Memo, 0}};
    def.indexes = {{"DNAME", {"DName"}}};
    EXPECT_TRUE(table::Table::create(path, def).isOk());
    return path;
  }
};

TEST_F(TableLockTest, OpenTableStopsTheBackupUntilItIsClosed) {
  const std::string path = createCalls();
  write("sys.adt", "not a table of the engine: never reported as open");
  auto window = openWindow({}, &velmor::backup::tableHeldOpen);
  {
    // calls stays open for this scope, so the backup must stop with one box naming calls.adt and
    // must write no archive.
    auto calls = table::Table::open(path);
    ASSERT_TRUE(calls.isOk()) << calls.status().message();
    backup(*window, inRoot("callfiles.zip"));
    ASSERT_EQ(Messages::shown().size(), 1u);
    EXPECT_TRUE(Messages::shown()[0].text.contains(inData("calls.adt")));
    EXPECT_FALSE(QFileInfo::exists(inRoot("callfiles.zip")));
  }
  // Leaving the scope closed the table, so the same backup now succeeds and its archive holds
  // calls.adt.
  Messages::clearShown();
  backup(*window, inRoot("callfiles.zip"));
  EXPECT_TRUE(Messages::shown().empty()) << Messages::shownTexts().join("|").toStdString();
  EXPECT_TRUE(inspectZip(inRoot("callfiles.zip")).names().contains("calls.adt"));
}
