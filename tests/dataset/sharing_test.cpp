// Several cursors and workstations on one data folder: re-reads, record locks, the
// restructure, and the alias that every open resolves.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/errors.h"
#include "datafolder.h"

namespace velmor::data::testing {
namespace {

// Runs the second-workstation program to its end; returns its exit code.
int runPeer(const QStringList& args, QString* errors = nullptr) {
  QProcess peer;
  // DATASET_PEER names the peer program built with the tests; the arguments are those that
  // program's main reads.
  peer.start(DATASET_PEER, args);
  // Waits up to 30 seconds; on a timeout the test fails, but the exit code is still returned.
  EXPECT_TRUE(peer.waitForFinished(30000));
  // Standard error is kept so the caller can print the peer's error text when it exits with 1.
  if (errors) *errors = QString::fromUtf8(peer.readAllStandardError());
  return peer.exitCode();
}

// Two components over one file, as the calls cursor and the follow-up counter.
TEST(SharingTest, TwoCursorsOverOneFileSeeEachOthersPostsAfterAReRead) {
  DataFolder folder;
  folder.addCall(1, "Open", "F");
  auto dbcalls = folder.calls("dbcalls");
  // The second component is opened with index DCNUMBER and filter Dctype = 'F', so it counts only
  // the follow-up rows. At first that is call 1.
  auto dbwrk = folder.calls("dbwrkfollowups", "DCNUMBER", "Dctype = 'F'");
  dbcalls->open();
  dbwrk->open();
  EXPECT_EQ(dbwrk->recordCount(), 1);

  struct ReRead {
    const char* name;
    std::function<void(TableComponent&)> run;
  };
  // Each way of re-reading must pick up a row just posted through the other cursor: refresh, a
  // move to the first row, and setting the same filter text again.
  const ReRead reReads[] = {
      {"refresh", [](TableComponent& t) { t.refresh(); }},
      {"first", [](TableComponent& t) { t.first(); }},
      {"filter", [](TableComponent& t) { t.setFilter("Dctype = 'F'"); }},
  };
  // expected is both the next call number and the filtered count: the first pass posts call 2 and
  // expects 2 rows, the third posts call 4 and expects 4.
  int expected = 1;
  for (const ReRead& r : reReads) {
    SCOPED_TRACE(r.name);
    dbcalls->insert();
    dbcalls->fieldByName("Dcnumber").setAsInteger(++expected);
    dbcalls->fieldByName("Dctype").setAsString("F");
    dbcalls->post();
    r.run(*dbwrk);
    EXPECT_EQ(dbwrk->recordCount(), expected);
    // column walks the view, so this checks the rows themselves and not only the count.
    EXPECT_EQ(column(*dbwrk, "Dcnumber").size(), expected);
  }

  // And the other way round: a change through the counter shows in the calls cursor.
  dbwrk->first();
  // The counter's first row is call 1, so the name lands on the row that dbcalls reads after its
  // refresh and first.
  dbwrk->edit();
  dbwrk->fieldByName("DName").setAsString("from the counter");
  dbwrk->post();
  dbcalls->refresh();
  dbcalls->first();
  EXPECT_EQ(text(*dbcalls, "DName"), "from the counter");
}

TEST(SharingTest, ASecondProcesssPostAppearsAfterRefresh) {
  DataFolder folder;
  folder.addCall(1);
  auto calls = folder.calls("dbcalls", "DCNUMBER", "DStatus = 'Open'");
  calls->open();
  EXPECT_EQ(calls->recordCount(), 1);
  QString errors;
  // The peer is a separate process posting call 2 with status Open into the same folder; if it
  // fails, its error text is shown.
  ASSERT_EQ(runPeer({folder.path(), "append", "2", "Open"}, &errors), 0) << errors.toStdString();
  // The refresh re-reads the file, so the peer's row passes the DStatus = 'Open' filter and the
  // count becomes 2.
  calls->refresh();
  EXPECT_EQ(calls->recordCount(), 2);
  // Under DCNUMBER the last row is the highest number, the peer's call 2.
  calls->last();
  EXPECT_EQ(text(*calls, "Dcnumber"), "2");
}

TEST(SharingTest, EditOfARowAnotherWorkstationHoldsRaisesTheLockError) {
  DataFolder folder;
  folder.addCall(1);
  folder.addCall(2);
  QProcess peer;
  peer.start(DATASET_PEER, {folder.path(), "hold", "1"});
  // The peer prints "holding" only after its edit has locked call 1, so reading that line ensures
  // the lock exists before this process tries to edit.
  ASSERT_TRUE(peer.waitForReadyRead(30000)) << peer.readAllStandardError().toStdString();
  ASSERT_EQ(peer.readLine().trimmed(), "holding");

  auto calls = folder.calls();
  calls->open();
  try {
    // calls opens on call 1, the row the peer holds.
    calls->edit();
    ADD_FAILURE() << "edited a held row";
  } catch (const RecordLockedError& e) {
    // The lock error's text is the component name followed by the message.
    EXPECT_EQ(e.text(), "dbcalls: Record locked by another user");
  }
  // A refused edit leaves the component in Browse, with no pending row.
  EXPECT_EQ(calls->state(), TableComponent::State::Browse);
  // Deleting the held row is refused with the same error.
  EXPECT_THROW(calls->deleteRecord(), RecordLockedError);
  calls->next();
  // The lock covers only call 1, so editing call 2 works.
  EXPECT_NO_THROW(calls->edit());  // other rows are free
  calls->cancel();

  // The newline lets the peer's getline return; it then cancels its edit, which releases the lock,
  // and exits.
  peer.write("\n");
  ASSERT_TRUE(peer.waitForFinished(30000));
  calls->first();
  // With the peer gone, call 1 can be edited again.
  EXPECT_NO_THROW(calls->edit());
}

TEST(SharingTest, TwoComponentsInOneProcessLockEachOtherOutAndReleaseOnlyTheirOwn) {
  DataFolder folder;
  folder.addCall(1);
  folder.addCall(2);
  auto a = folder.calls("dbcalls");
  auto b = folder.calls("dbwrkfollowups");
  a->open();
  b->open();
  // a locks call 1, the row both components open on.
  a->edit();
  // Locks hold between components of one process too, not only between workstations.
  EXPECT_THROW(b->edit(), RecordLockedError);
  // b locking and releasing another row leaves a's lock in place.
  b->next();
  // b takes and releases its own lock on call 2.
  b->edit();
  b->cancel();
  b->first();
  // b's cancel released only b's lock, so call 1 is still held by a.
  EXPECT_THROW(b->edit(), RecordLockedError);
  // Only a's own cancel frees call 1 for b.
  a->cancel();
  EXPECT_NO_THROW(b->edit());
}

TEST(SharingTest, RestructureIsRefusedWhileTheTableIsOpenAndWorksWhenClosed) {
  DataFolder folder;
  folder.addCall(1);
  auto calls = folder.calls();
  calls->open();
  try {
    // The field list adds a date field named DFDate. While the component holds the file open, the
    // restructure is refused.
    calls->restructure("DFDate,date,4,", "", "");
    ADD_FAILURE() << "restructured an open table";
  } catch (const RestructureError& e) {
    // rfind at position 0 returning 0 checks that the text starts with the table file and ": ".
    EXPECT_EQ(e.text().rfind("calls.adt: ", 0), 0u) << e.text();
  }
  calls->close();
  // After close the same restructure succeeds on the file.
  calls->restructure("DFDate,date,4,", "", "");
  std::vector<table::FieldDef> withDate = callsDef().fields;
  withDate.push_back({"DFDate", table::FieldType::Date, 0});
  // The component's field definitions are given the new field as well, before it opens the changed
  // file.
  calls->setFieldDefs(withDate);
  calls->open();
  EXPECT_EQ(text(*calls, "Dcnumber"), "1");
  // The existing row keeps its number and has no value in the added field.
  EXPECT_TRUE(calls->fieldByName("DFDate").isNull());
  calls->close();
  for (const char* file : {"nosuch.adt", "calls.adt"}) {  // a missing file; a bad list
    SCOPED_TRACE(file);
    try {
      // The restructure here goes through the connection by file name, with no component. The
      // error text still begins with that file name.
      folder.connection().restructure(file, "X,nosuchtype,4,", "", "");
      ADD_FAILURE() << "restructured";
    } catch (const RestructureError& e) {
      EXPECT_EQ(e.text().rfind(std::string(file) + ": ", 0), 0u) << e.text();
    }
  }
}

// Without an alias entry every table open fails; once the entry is there, the next
// open resolves it again and succeeds.
TEST(SharingTest, AnAliasThatDoesNotResolveFailsEveryOpenUntilItDoes) {
  DataFolder folder;
  QTemporaryDir programFolder;
  // An ads.ini in a temporary program folder with a Databases section but no entry for
  // velmorcalls.
  const QString ini = QDir(programFolder.path()).filePath("ads.ini");
  {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Databases]\nVersion=0\n");
  }
  AdsIniSearch search;
  search.programFolder = programFolder.path();
  // The system file is pointed into a folder that is never created.
  search.systemFile = QDir(programFolder.path()).filePath("none/ads.ini");
  Connection connection;
  connection.setAdsIniSearch(search);
  TableComponent calls(connection, "dbcalls");
  calls.setTableName("calls.adt");
  TableComponent folu(connection, "dbfolu");
  folu.setTableName("folu.adt");
  // Both components fail the same way. Each error begins with that component's name and then the
  // unresolved alias, and the component stays inactive.
  for (TableComponent* t : {&calls, &folu}) {
    SCOPED_TRACE(t->name().toStdString());
    try {
      t->open();
      ADD_FAILURE() << "opened";
    } catch (const TableOpenError& e) {
      EXPECT_EQ(e.text().rfind(t->name().toStdString() + ": Database alias \"velmorcalls\"", 0), 0u) << e.text();
    }
    EXPECT_FALSE(t->isActive());
  }
  {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The rewritten file maps velmorcalls to the data folder. The connection was never kept from
    // the failed opens, so the next open reads the file again.
    f.write("[Databases]\nvelmorcalls=" + folder.path().toUtf8() + ";A\nVersion=0\n");
  }
  // The failed opens left the connection unconnected.
  EXPECT_FALSE(connection.isConnected());
  calls.open();  // the first open connects
  EXPECT_TRUE(connection.isConnected());
  // The second open uses the connection that the first one made.
  folu.open();
  EXPECT_TRUE(calls.isActive());
  EXPECT_TRUE(folu.isActive());
}

}  // namespace
}  // namespace velmor::data::testing
