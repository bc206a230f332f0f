// Moves, seeks, filters, record counts, refresh, view readers and master-detail links.
#include <gtest/gtest.h>

#include <functional>

#include "core/errors.h"
#include "datafolder.h"
#include "dataset/datasource.h"
#include "dataset/settings.h"
#include "dataset/viewreader.h"

namespace velmor::data::testing {
namespace {

// The four rows sort under DCNUMBER as 10 C, then 10 F (the later Dseq), then 20, then 30.
class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stored out of index order on purpose: the component walks DCNUMBER.
    folder.addCall(30, "Open", "C", "Carol");
    folder.addCall(10, "Open", "C", "alice");
    folder.addCall(20, "Completed", "C", "Bob");
    folder.addCall(10, "Open", "F", "alice");
    calls = folder.calls();
    calls->open();
  }
  DataFolder folder;
  std::unique_ptr<TableComponent> calls;
};

// All steps act on one cursor in turn. Moving to the last row already sets eof, and next there
// stays on 30. Moving to the first row sets bof.
TEST_F(NavigationTest, MovesFollowTheActiveIndexAndSetBofAndEof) {
  struct Step {
    const char* name;
    std::function<void(TableComponent&)> move;
    const char* number;
    bool bof;
    bool eof;
  };
  const Step steps[] = {
      {"open", [](TableComponent&) {}, "10", true, false},
      {"prior at the start", [](TableComponent& t) { t.prior(); }, "10", true, false},
      {"next", [](TableComponent& t) { t.next(); }, "10", false, false},
      {"next", [](TableComponent& t) { t.next(); }, "20", false, false},
      {"last", [](TableComponent& t) { t.last(); }, "30", false, true},
      {"next at the end", [](TableComponent& t) { t.next(); }, "30", false, true},
      {"prior", [](TableComponent& t) { t.prior(); }, "20", false, false},
      {"first", [](TableComponent& t) { t.first(); }, "10", true, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.move(*calls);
    EXPECT_EQ(text(*calls, "Dcnumber"), s.number);
    EXPECT_EQ(calls->bof(), s.bof);
    EXPECT_EQ(calls->eof(), s.eof);
  }
}

// No row matches. Moving next on the empty view does not throw.
TEST_F(NavigationTest, EmptyViewHasBofAndEofAndEmptyFields) {
  calls->setFilter("Dcnumber = 99");
  EXPECT_TRUE(calls->isEmpty());
  EXPECT_TRUE(calls->bof());
  EXPECT_TRUE(calls->eof());
  EXPECT_EQ(calls->recordCount(), 0);
  EXPECT_FALSE(calls->currentRowId().has_value());
  EXPECT_EQ(text(*calls, "DName"), "");
  EXPECT_EQ(calls->fieldByName("Dcnumber").asInteger(), 0);
  calls->next();
  EXPECT_TRUE(calls->eof());
}

// Each case moves to the last row first, so landing on the first row with bof is caused by
// setFilter. Quotes can be single or double, and field names and text compare without regard to
// case: 'completed' matches Completed.
TEST_F(NavigationTest, FilterSelectsRowsGoesFirstAndCounts) {
  struct Case {
    const char* filter;
    QStringList numbers;
  };
  const Case cases[] = {
      {"DStatus = 'Open'", {"10", "10", "30"}},
      {"DStatus = \"Open\" .AND. DCtype = \"C\"", {"10", "30"}},
      {"Dctype = 'F'", {"10"}},
      {"dstatus = 'completed'", {"20"}},
      {"", {"10", "10", "20", "30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    calls->last();
    calls->setFilter(c.filter);
    EXPECT_EQ(calls->filter(), c.filter);
    EXPECT_EQ(text(*calls, "Dcnumber"), c.numbers.first());
    EXPECT_TRUE(calls->bof());
    EXPECT_EQ(calls->recordCount(), c.numbers.size());
    EXPECT_EQ(column(*calls, "Dcnumber"), c.numbers);
  }
}

// A failed setFilter leaves the earlier filter and its three Open rows in place.
TEST_F(NavigationTest, BadFilterRaisesAndKeepsTheOldOne) {
  calls->setFilter("DStatus = 'Open'");
  for (const char* bad : {"DStatus = ", "NoSuchField = 1", "DStatus = 'Open' .AND."}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(calls->setFilter(bad), FilterError);
    EXPECT_EQ(calls->filter(), "DStatus = 'Open'");
    EXPECT_EQ(calls->recordCount(), 3);
  }
  // Set while closed, a bad filter fails the open.
  auto other = folder.calls("dbother", "DCNUMBER", "DStatus = ");
  EXPECT_THROW(other->open(), FilterError);
  EXPECT_FALSE(other->isActive());
}

// Seeks start from Carol. A miss stays on the row of the last hit, alice. On the two-field
// DCNUMBER index, the key {10} finds the first 10 row, the C one. With no index name, seek throws.
TEST_F(NavigationTest, SeekFindsOnTheActiveIndexOrStaysWhereItWas) {
  calls->setIndexName("DNAME");
  struct Case {
    QVariantList key;
    bool found;
    const char* nameAfter;
  };
  calls->last();  // Carol
  const Case cases[] = {
      {{"Bob"}, true, "Bob"},
      {{"ALICE"}, true, "alice"},  // without regard to case
      {{"Nobody"}, false, "alice"},
      {{"carol"}, true, "Carol"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.first().toString().toStdString());
    EXPECT_EQ(calls->seek(c.key), c.found);
    EXPECT_EQ(text(*calls, "DName"), c.nameAfter);
  }
  calls->setIndexName("DCNUMBER");
  EXPECT_TRUE(calls->seek({20}));
  EXPECT_EQ(text(*calls, "DName"), "Bob");
  EXPECT_TRUE(calls->seek({10}));  // a partial key: the first row of that number
  EXPECT_EQ(text(*calls, "Dctype"), "C");
  calls->setIndexName("");
  EXPECT_THROW(calls->seek({10}), DatabaseError);
}

TEST_F(NavigationTest, ChangingTheIndexKeepsTheCurrentRow) {
  calls->last();  // 30, Carol
  calls->setIndexName("DNAME");
  EXPECT_EQ(text(*calls, "DName"), "Carol");
  calls->first();
  EXPECT_EQ(text(*calls, "DName"), "alice");
  EXPECT_THROW(calls->setIndexName("NOSUCH"), DatabaseError);
}

// A second component deletes the current row. On refresh the first component moves on to 30,
// leaving 10 C and 30 in the view.
TEST_F(NavigationTest, RefreshKeepsFilterAndRowOrMovesOnWhenTheRowHasGone) {
  calls->setFilter("DStatus = 'Open'");
  calls->next();  // the follow-up 10
  const auto row = calls->currentRowId();
  calls->refresh();
  EXPECT_EQ(calls->currentRowId(), row);
  EXPECT_EQ(calls->filter(), "DStatus = 'Open'");

  auto other = folder.calls("other");
  other->open();
  ASSERT_TRUE(other->moveToRow(*row));
  other->deleteRecord();
  calls->refresh();
  EXPECT_EQ(text(*calls, "Dcnumber"), "30");
  EXPECT_EQ(calls->recordCount(), 2);
}

// A row posted with values outside the view stays current until the next move or
// refresh, so code that goes on with "the current row" keeps working on it.
TEST_F(NavigationTest, PostedRowOutsideTheViewStaysCurrentUntilTheNextMove) {
  calls->setFilter("DStatus = 'Open' .AND. Dctype = 'C'");  // 10 alice, 30 Carol
  calls->edit();
  calls->fieldByName("DStatus").setAsString("Completed");
  calls->post();
  // alice no longer matches the filter but stays the current row.
  EXPECT_EQ(text(*calls, "DName"), "alice");
  EXPECT_EQ(text(*calls, "DStatus"), "Completed");
  calls->edit();
  calls->fieldByName("DDetails").setAsString("Completed :");
  calls->post();
  EXPECT_EQ(text(*calls, "DDetails"), "Completed :");
  // From the row outside the view, next goes to Carol, and the count leaves alice out.
  calls->next();
  EXPECT_EQ(text(*calls, "DName"), "Carol");
  EXPECT_EQ(calls->recordCount(), 1);

  // A new row outside the view: current after its post, gone from the view at refresh.
  calls->insert();
  calls->fieldByName("Dcnumber").setAsInteger(25);
  calls->fieldByName("Dctype").setAsString("F");
  // The new row has no status, so it falls outside the filter.
  calls->post();
  EXPECT_EQ(text(*calls, "Dcnumber"), "25");
  calls->prior();  // no open call before 25 now that alice is completed
  EXPECT_EQ(text(*calls, "Dcnumber"), "25");
  EXPECT_TRUE(calls->bof());
  calls->next();
  EXPECT_EQ(text(*calls, "DName"), "Carol");
}

// The first refresh drops alice and goes to Carol. Once Carol is completed too, nothing matches
// and the view is empty.
TEST_F(NavigationTest, RefreshLeavesAPostedRowOutsideTheView) {
  calls->setFilter("DStatus = 'Open' .AND. Dctype = 'C'");
  calls->edit();
  calls->fieldByName("DStatus").setAsString("Completed");
  calls->post();
  calls->refresh();
  EXPECT_EQ(text(*calls, "DName"), "Carol");
  calls->edit();
  calls->fieldByName("DStatus").setAsString("Completed");
  calls->post();
  calls->refresh();
  EXPECT_TRUE(calls->isEmpty());
}

// Deleting the current row outside the view lands on Carol and leaves 3 of the 4 stored rows.
TEST_F(NavigationTest, DeleteOfAPostedRowOutsideTheViewGoesToItsNeighbour) {
  calls->setFilter("DStatus = 'Open' .AND. Dctype = 'C'");
  calls->edit();
  calls->fieldByName("DStatus").setAsString("Completed");
  calls->post();
  calls->deleteRecord();
  EXPECT_EQ(text(*calls, "DName"), "Carol");
  EXPECT_EQ(folder.storedCallCount(), 3);
}

// Carol is not in the Completed view, so moveToRow fails and the component stays on Bob, the first
// row of that view.
TEST_F(NavigationTest, MoveToRowGoesToRowsOfTheViewOnly) {
  calls->setFilter("DStatus = 'Open'");
  calls->last();
  const auto carol = calls->currentRowId();
  calls->first();
  EXPECT_TRUE(calls->moveToRow(*carol));
  EXPECT_EQ(text(*calls, "DName"), "Carol");
  calls->setFilter("DStatus = 'Completed'");
  EXPECT_FALSE(calls->moveToRow(*carol));
  EXPECT_EQ(text(*calls, "DName"), "Bob");
}

// The view holds 10 alice C, 10 alice F and 30 Carol, and the component is editing the second row.
// With false, readAhead goes toward the start: from Carol it returns two rows and ends on an alice
// row.
TEST_F(NavigationTest, ViewReaderReadsTheViewWithoutMovingTheComponent) {
  calls->setFilter("DStatus = 'Open'");
  calls->next();
  calls->edit();
  calls->fieldByName("DName").setAsString("pending");
  auto reader = calls->createViewReader();
  EXPECT_EQ(calls->state(), TableComponent::State::Edit);  // nothing was settled
  ASSERT_TRUE(reader->first());
  const auto rows = reader->readAhead(10);
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_EQ(reader->count(), 3);
  const int name = reader->fieldIndex("dname");
  ASSERT_GE(name, 0);
  ASSERT_TRUE(reader->moveTo(rows[2]));
  EXPECT_EQ(reader->text(name), "Carol");
  EXPECT_EQ(reader->readAhead(2, false).size(), 2u);
  EXPECT_EQ(reader->text(name), "alice");
  EXPECT_EQ(text(*calls, "DName"), "pending");

  // In another order, and stored order.
  auto byStatus = calls->createViewReader("DSTATUS");
  ASSERT_TRUE(byStatus->last());
  EXPECT_EQ(byStatus->text(byStatus->fieldIndex("DStatus")), "Open");
  EXPECT_EQ(calls->createViewReader("-")->count(), 3);

  // After the component closes, the reader reports no rows and empty text.
  calls->close();
  EXPECT_FALSE(reader->first());
  EXPECT_EQ(reader->count(), 0);
  EXPECT_EQ(reader->text(name), "");
}

// The row being inserted has no row id and is not counted.
TEST_F(NavigationTest, RecordCountLeavesOutARowBeingInserted) {
  calls->insert();
  EXPECT_EQ(calls->recordCount(), 4);
  EXPECT_FALSE(calls->isEmpty());
  EXPECT_FALSE(calls->currentRowId().has_value());
}

// Filter date texts are read in the client's date format as it is when the filter is set.
TEST(DateFilterTest, DateFormatSwitchChangesHowFilterDatesAreRead) {
  // Read as MM/dd, 04/08/2016 is April 8; read as dd/MM, it is August 4. Each row shows as
  // 04/08/2016 in the format that matches it.
  DataFolder folder;
  folder.addCall(1, "Open", "C", "april 8", table::dateFromYmd(2016, 4, 8));
  folder.addCall(2, "Open", "C", "august 4", table::dateFromYmd(2016, 8, 4));
  auto calls = folder.calls();
  calls->open();
  ClientSettings& settings = ClientSettings::instance();
  struct Case {
    const char* format;
    const char* name;
    const char* shown;
  };
  const Case cases[] = {{"MM/dd/ccyy", "april 8", "04/08/2016"}, {"dd/MM/ccyy", "august 4", "04/08/2016"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    settings.setDateFormat(c.format);
    calls->setFilter("DDate = '04/08/2016'");
    ASSERT_EQ(calls->recordCount(), 1);
    EXPECT_EQ(text(*calls, "DName"), c.name);
    EXPECT_EQ(text(*calls, "DDate"), c.shown);
  }
  // Sets the shared singleton back to its default for later tests.
  settings.setDateFormat("MM/dd/ccyy");
}

// Calls 1 and 3 get follow-ups (a1 and a2, then c1); call 2 gets none. The detail is linked to the
// master's Dseq through its JCSEQ index.
class MasterDetailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.addCall(1);
    folder.addCall(2);
    folder.addCall(3);
    calls = folder.calls();
    dscalls = std::make_unique<DataSource>(calls.get());
    calls->open();
    seqs.clear();
    for (calls->first(); !calls->eof(); calls->next()) seqs << calls->fieldByName("Dseq").asInteger();
    // Returns to call 1 before the detail opens, so it starts on a1 and a2.
    calls->first();
    folder.addFolu(seqs[0], "a1");
    folder.addFolu(seqs[0], "a2");
    folder.addFolu(seqs[2], "c1");
    folu = folder.folu();
    folu->setMasterLink(dscalls.get(), "Dseq");
    folu->open();
  }
  DataFolder folder;
  std::unique_ptr<TableComponent> calls;
  std::unique_ptr<DataSource> dscalls;
  std::unique_ptr<TableComponent> folu;
  QList<int> seqs;
};

// The master's inserted row has no Dseq, so the detail is empty. cancel returns to call 3, and
// seek {1} goes back to call 1.
TEST_F(MasterDetailTest, DetailFollowsTheMastersCurrentRow) {
  struct Step {
    const char* name;
    std::function<void(TableComponent&)> move;
    QStringList detail;
  };
  const Step steps[] = {
      {"first", [](TableComponent& t) { t.first(); }, {"a1", "a2"}},
      {"next", [](TableComponent& t) { t.next(); }, {}},
      {"last", [](TableComponent& t) { t.last(); }, {"c1"}},
      {"insert", [](TableComponent& t) { t.insert(); }, {}},
      {"cancel", [](TableComponent& t) { t.cancel(); }, {"c1"}},
      {"seek", [](TableComponent& t) { t.seek({1}); }, {"a1", "a2"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.move(*calls);
    EXPECT_EQ(folu->recordCount(), s.detail.size());
    QStringList shown;
    auto reader = folu->createViewReader();
    // A view reader lists the detail rows without moving the detail component.
    for (bool more = reader->first(); more; more = reader->next()) shown << reader->text(reader->fieldIndex("jstatus"));
    EXPECT_EQ(shown, s.detail);
  }
  EXPECT_EQ(text(*folu, "jstatus"), "a1");  // the detail stands on the first row of its range
}

// Moving the master posts the detail's edit and puts the detail back in browse. Returning to call
// 1 shows the change was stored.
TEST_F(MasterDetailTest, DetailSettlesItsPendingRowWhenTheMasterMoves) {
  folu->edit();
  folu->fieldByName("jstatus").setAsString("changed");
  calls->next();
  EXPECT_EQ(folu->state(), TableComponent::State::Browse);
  calls->first();
  EXPECT_EQ(column(*folu, "jstatus"), (QStringList{"changed", "a2"}));
}

// Without a master link the detail shows all three follow-ups.
TEST_F(MasterDetailTest, RemovingTheLinkShowsEveryRow) {
  folu->setMasterLink(nullptr, {});
  EXPECT_EQ(folu->recordCount(), 3);
}

}  // namespace
}  // namespace velmor::data::testing
