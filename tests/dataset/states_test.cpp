// States, the modified flag, settling a pending row, the row operations and the
// events of a table component.
#include <gtest/gtest.h>

#include <functional>

#include "core/errors.h"
#include "datafolder.h"
#include "dataset/datasource.h"

namespace velmor::data::testing {
namespace {

using State = TableComponent::State;

// Three stored calls, two Open and one Completed. The data source is attached to calls, and
// counters record the new-record event and the update-data step.
class StatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.addCall(1, "Open");
    folder.addCall(2, "Open");
    folder.addCall(3, "Completed");
    calls = folder.calls();
    source = std::make_unique<DataSource>(calls.get());
    // The new-record event sets the defaults. A later test shows these assignments do not set the
    // modified flag.
    calls->setOnNewRecord([this](TableComponent& t) {
      ++newRecords;
      t.fieldByName("DStatus").setAsString("Open");
      t.fieldByName("Dctype").setAsString("C");
      t.fieldByName("DFollowup").setAsBoolean(false);
    });
    // The counter proves that update-data is wired to the source; the ordering test replaces it.
    source->setOnUpdateData([this](DataSource&) { ++updateDataRuns; });
    // The component opens only after its events are set, so even the first insert runs them.
    calls->open();
  }

  DataFolder folder;
  std::unique_ptr<TableComponent> calls;
  std::unique_ptr<DataSource> source;
  int newRecords = 0;
  int updateDataRuns = 0;
};

TEST_F(StatesTest, ModifiedFlagFollowsAssignmentsNotDefaults) {
  struct Case {
    const char* name;
    std::function<void(TableComponent&)> steps;
    State state;
    bool modified;
  };
  // Assigning the value a field already holds still sets modified, as does clear. A second edit
  // keeps the flag, and an edit during an insert changes nothing. Defaults from the new-record
  // event, post and cancel all leave it false.
  const Case cases[] = {
      {"open", [](TableComponent&) {}, State::Browse, false},
      {"edit", [](TableComponent& t) { t.edit(); }, State::Edit, false},
      {"edit, same value", [](TableComponent& t) { t.edit(); t.fieldByName("DStatus").setAsString("Open"); },
       State::Edit, true},
      {"insert, defaults only", [](TableComponent& t) { t.insert(); }, State::Insert, false},
      {"insert, one field", [](TableComponent& t) { t.insert(); t.fieldByName("DName").setAsString("x"); },
       State::Insert, true},
      {"append", [](TableComponent& t) { t.append(); }, State::Insert, false},
      {"edit twice keeps the flag",
       [](TableComponent& t) { t.edit(); t.fieldByName("DName").setAsString("x"); t.edit(); }, State::Edit, true},
      {"edit while inserting does nothing", [](TableComponent& t) { t.insert(); t.edit(); }, State::Insert, false},
      {"post", [](TableComponent& t) { t.edit(); t.fieldByName("DName").setAsString("x"); t.post(); },
       State::Browse, false},
      {"cancel", [](TableComponent& t) { t.edit(); t.fieldByName("DName").setAsString("x"); t.cancel(); },
       State::Browse, false},
      {"clear", [](TableComponent& t) { t.edit(); t.fieldByName("DName").clear(); }, State::Edit, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.steps(*calls);
    EXPECT_EQ(calls->state(), c.state);
    EXPECT_EQ(calls->modified(), c.modified);
    // The cancel and move back to call 1 give every case the same starting point: Browse,
    // unmodified, row 1.
    calls->cancel();
    calls->first();
  }
}

TEST_F(StatesTest, NewRecordDefaultsRunBeforeTheStartingCodeAndLeaveTheRowUnchanged) {
  calls->insert();
  EXPECT_EQ(newRecords, 1);
  EXPECT_EQ(text(*calls, "DStatus"), "Open");
  EXPECT_EQ(text(*calls, "Dctype"), "C");
  EXPECT_FALSE(calls->fieldByName("DFollowup").asBoolean());
  // The defaults came from the event, so the new row still counts as unchanged.
  EXPECT_FALSE(calls->modified());
  // Leaving such a row abandons it.
  calls->first();
  // Moving away drops the unmodified new row, so the file still holds three calls.
  EXPECT_EQ(folder.storedCallCount(), 3);
  EXPECT_EQ(calls->state(), State::Browse);
}

// Every operation that settles a pending row: posted when modified, dropped when not.
TEST(SettlingTest, PendingRowIsSettledBeforeInsertMovesRefreshAndFilter) {
  struct Trigger {
    const char* name;
    std::function<void(TableComponent&)> run;
  };
  const Trigger triggers[] = {
      {"insert", [](TableComponent& t) { t.insert(); }},
      {"append", [](TableComponent& t) { t.append(); }},
      {"first", [](TableComponent& t) { t.first(); }},
      {"next", [](TableComponent& t) { t.next(); }},
      {"prior", [](TableComponent& t) { t.prior(); }},
      {"last", [](TableComponent& t) { t.last(); }},
      {"refresh", [](TableComponent& t) { t.refresh(); }},
      {"filter", [](TableComponent& t) { t.setFilter("Dctype = 'C'"); }},
      {"index", [](TableComponent& t) { t.setIndexName("DNAME"); }},
      {"seek", [](TableComponent& t) { t.seek({2}); }},
      {"move to row", [](TableComponent& t) { t.moveToRow(0); }},
      {"settle", [](TableComponent& t) { t.settlePendingRow(); }},
  };
  for (const Trigger& trigger : triggers) {
    for (bool inserting : {false, true}) {
      for (bool modified : {false, true}) {
        SCOPED_TRACE(std::string(trigger.name) + (inserting ? ", inserting" : ", editing") +
                     (modified ? ", modified" : ", unmodified"));
        DataFolder folder;
        folder.addCall(1);
        folder.addCall(2);
        auto calls = folder.calls();
        calls->open();
        // Each trigger runs on a fresh folder of two calls, under all four pairs of inserting or
        // editing and modified or not. Only an inserted, modified row adds a stored call, so 3
        // appears only in that pair.
        if (inserting)
          calls->insert();
        else
          calls->edit();
        if (modified) calls->fieldByName("DName").setAsString("changed");
        trigger.run(*calls);
        EXPECT_EQ(folder.storedCallCount(), inserting && modified ? 3 : 2);
        // "changed" reaches the file exactly when a field was assigned; an unmodified edit or
        // insert is dropped.
        EXPECT_EQ(folder.storedCalls("DName").contains("changed"), modified);
        // The settled row is stored or gone, never left pending under the new position.
        if (trigger.name != std::string("insert") && trigger.name != std::string("append")) {
          // insert and append open a new row after settling, so they end in Insert and the Browse
          // check skips them.
          EXPECT_EQ(calls->state(), TableComponent::State::Browse);
        }
      }
    }
  }
}

TEST_F(StatesTest, EditInAnEmptyViewStartsANewRow) {
  // A filter that no row meets leaves the view empty.
  calls->setFilter("DStatus = 'Nothing'");
  ASSERT_TRUE(calls->isEmpty());
  // Edit with no current row starts an insert instead. The new-record event runs once, and its
  // defaults appear.
  calls->edit();
  EXPECT_EQ(calls->state(), State::Insert);
  EXPECT_EQ(newRecords, 1);
  EXPECT_EQ(text(*calls, "DStatus"), "Open");
}

TEST_F(StatesTest, EditReReadsTheRowFromTheFile) {
  auto other = folder.calls("other");
  other->open();
  other->edit();
  other->fieldByName("DName").setAsString("from the other cursor");
  other->post();
  // calls has not moved since the other cursor posted, so it still shows the old value.
  EXPECT_EQ(text(*calls, "DName"), "");  // not re-read yet
  // Edit reads the row again from the file before editing it.
  calls->edit();
  EXPECT_EQ(text(*calls, "DName"), "from the other cursor");
}

TEST_F(StatesTest, DeleteFollowsTheStateOfTheRow) {
  // A row being inserted is discarded, nothing stored goes.
  calls->insert();
  // A new call 9 is pending; deleting it only drops it, and the view returns to call 1.
  calls->fieldByName("Dcnumber").setAsInteger(9);
  calls->deleteRecord();
  EXPECT_EQ(calls->state(), State::Browse);
  EXPECT_EQ(folder.storedCalls(), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(text(*calls, "Dcnumber"), "1");

  // A row being edited is deleted with its unposted change; the next row is current.
  calls->edit();
  // Call 1 is deleted even with an unposted name; call 2 then becomes current.
  calls->fieldByName("DName").setAsString("lost");
  calls->deleteRecord();
  EXPECT_EQ(calls->state(), State::Browse);
  EXPECT_EQ(folder.storedCalls(), (QStringList{"2", "3"}));
  EXPECT_EQ(text(*calls, "Dcnumber"), "2");

  // The last row: the prior one becomes current.
  calls->last();
  // Deleting call 3, the last row, makes call 2 current; deleting call 2 then empties the view. An
  // empty view is both at its start and at its end.
  calls->deleteRecord();
  EXPECT_EQ(text(*calls, "Dcnumber"), "2");
  calls->deleteRecord();
  EXPECT_TRUE(calls->isEmpty());
  EXPECT_TRUE(calls->bof());
  EXPECT_TRUE(calls->eof());
}

TEST_F(StatesTest, DeleteInAnEmptyViewRaisesTheEmptyDataSetError) {
  for (const char* name : {"dbcalls", "dbtask"}) {
    // Both components see no row through the Dcnumber = 99 filter. Their errors begin with their
    // own names.
    auto t = folder.calls(name, "DCNUMBER", "Dcnumber = 99");
    t->open();
    try {
      t->deleteRecord();
      ADD_FAILURE() << "deleted";
    } catch (const EmptyDataSetError& e) {
      EXPECT_EQ(e.text(), std::string(name) + ": Cannot perform this operation on an empty dataset");
    }
  }
  // The refused deletes removed nothing.
  EXPECT_EQ(folder.storedCallCount(), 3);
}

TEST_F(StatesTest, OperationsOnAClosedComponentRaiseTheClosedError) {
  calls->close();
  // Each of these throws TableClosedError on a closed component, including reads such as
  // recordCount and fieldByName.
  const std::pair<const char*, std::function<void(TableComponent&)>> operations[] = {
      {"first", [](TableComponent& t) { t.first(); }},
      {"next", [](TableComponent& t) { t.next(); }},
      {"last", [](TableComponent& t) { t.last(); }},
      {"prior", [](TableComponent& t) { t.prior(); }},
      {"insert", [](TableComponent& t) { t.insert(); }},
      {"edit", [](TableComponent& t) { t.edit(); }},
      {"post", [](TableComponent& t) { t.post(); }},
      {"cancel", [](TableComponent& t) { t.cancel(); }},
      {"delete", [](TableComponent& t) { t.deleteRecord(); }},
      {"refresh", [](TableComponent& t) { t.refresh(); }},
      {"seek", [](TableComponent& t) { t.seek({1}); }},
      {"record count", [](TableComponent& t) { t.recordCount(); }},
      {"field", [](TableComponent& t) { t.fieldByName("DName"); }},
      {"view reader", [](TableComponent& t) { t.createViewReader(); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    try {
      operation(*calls);
      ADD_FAILURE() << "no error";
    } catch (const TableClosedError& e) {
      EXPECT_EQ(e.text(), "dbcalls: Cannot perform this operation on a closed dataset");
    }
  }
  // Properties and open/close themselves work while closed.
  calls->close();
  // The filter and index can be set while closed and apply at the next open. All three calls pass
  // Dctype = 'C', so the count is 3.
  calls->setFilter("Dctype = 'C'");
  calls->setIndexName("DNAME");
  calls->open();
  EXPECT_EQ(calls->recordCount(), 3);
}

TEST_F(StatesTest, CloseAbandonsAPendingRowAndReleasesItsLock) {
  calls->edit();
  calls->fieldByName("DName").setAsString("abandoned");
  // Close drops the pending edit without posting it.
  calls->close();
  EXPECT_FALSE(folder.storedCalls("DName").contains("abandoned"));
  auto other = folder.calls("other");
  other->open();
  // The close also released the row lock, so another cursor can edit call 1.
  EXPECT_NO_THROW(other->edit());
  other->cancel();

  calls->open();
  calls->insert();
  calls->fieldByName("Dcnumber").setAsInteger(7);
  // A pending insert is dropped the same way, so the file keeps three calls.
  calls->close();
  EXPECT_EQ(folder.storedCallCount(), 3);
}

TEST_F(StatesTest, PostOutsideEditOrInsertIsRefused) {
  try {
    // Post in Browse is refused. The text names the component, then the state rule.
    calls->post();
    ADD_FAILURE() << "posted";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.text(), "dbcalls: Dataset not in edit or insert mode");
  }
  // Assigning a field in Browse is refused as well.
  EXPECT_THROW(calls->fieldByName("DName").setAsString("x"), DatabaseError);
}

TEST_F(StatesTest, PostGivesTheAutoincrementAndStaysOnTheNewRow) {
  calls->insert();
  calls->fieldByName("Dcnumber").setAsInteger(10);
  // Dseq has no value until the row is posted.
  EXPECT_TRUE(calls->fieldByName("Dseq").isNull());
  calls->post();
  EXPECT_EQ(text(*calls, "Dcnumber"), "10");
  // Post fills in Dseq and stays on the new row, whose number is still 10.
  const int seq = calls->fieldByName("Dseq").asInteger();
  EXPECT_GT(seq, 0);
  calls->insert();
  calls->fieldByName("Dcnumber").setAsInteger(11);
  calls->post();
  // A second post gets another Dseq value.
  EXPECT_NE(calls->fieldByName("Dseq").asInteger(), seq);
  // The row just posted can be edited at once.
  EXPECT_NO_THROW(calls->edit());
}

// The update-data step runs before every post and when a pending row is left, so a
// row that is left and posted runs it twice; the before-post event follows it.
TEST_F(StatesTest, UpdateDataRunsBeforeEveryPostAndWhenAPendingRowIsLeft) {
  std::vector<std::string> order;
  source->setOnUpdateData([&](DataSource&) { order.push_back("update"); });
  calls->setOnBeforePost([&](TableComponent&) { order.push_back("before post"); });
  struct Case {
    const char* name;
    std::function<void(TableComponent&)> steps;
    std::vector<std::string> order;
  };
  // Leaving a modified row runs update-data once for the leave and once more for the post, then
  // before-post. Leaving an unmodified row runs only the leave step. Cancel and moves in Browse
  // run nothing. The first of two inserts is unmodified, so it is dropped after one update, and
  // cancelling the second runs none.
  const Case cases[] = {
      {"post", [](TableComponent& t) { t.edit(); t.post(); }, {"update", "before post"}},
      {"leave modified", [](TableComponent& t) { t.edit(); t.fieldByName("DName").setAsString("a"); t.next(); },
       {"update", "update", "before post"}},
      {"leave unmodified", [](TableComponent& t) { t.edit(); t.next(); }, {"update"}},
      {"cancel", [](TableComponent& t) { t.edit(); t.cancel(); }, {}},
      {"browse move", [](TableComponent& t) { t.next(); }, {}},
      {"insert then insert", [](TableComponent& t) { t.insert(); t.insert(); t.cancel(); }, {"update"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    order.clear();
    calls->first();
    c.steps(*calls);
    EXPECT_EQ(order, c.order);
  }
}

TEST_F(StatesTest, AFailingUpdateDataStopsThePostAndTheRowStaysPending) {
  // update-data fails as it would if the source read from a closed component.
  source->setOnUpdateData([](DataSource&) {
    throw TableClosedError("dbwrkfollowups: Cannot perform this operation on a closed dataset");
  });
  calls->edit();
  calls->fieldByName("DName").setAsString("kept pending");
  // The error comes out of post. Nothing is written, and the row stays in Edit and modified.
  EXPECT_THROW(calls->post(), TableClosedError);
  EXPECT_EQ(calls->state(), State::Edit);
  EXPECT_TRUE(calls->modified());
  // Moving away tries to settle the row, runs update-data again and fails the same way, so the
  // component stays on the pending row.
  EXPECT_THROW(calls->next(), TableClosedError);
  EXPECT_EQ(text(*calls, "DName"), "kept pending");
  EXPECT_FALSE(folder.storedCalls("DName").contains("kept pending"));
}

TEST_F(StatesTest, ARaisingNewRecordEventCancelsTheNewRow) {
  // An error thrown by the new-record event comes out of insert.
  calls->setOnNewRecord([](TableComponent&) { throw DatabaseError("no new row"); });
  EXPECT_THROW(calls->insert(), DatabaseError);
  EXPECT_EQ(calls->state(), State::Browse);
  // The new row is dropped, and the component is back in Browse on call 1.
  EXPECT_EQ(text(*calls, "Dcnumber"), "1");
}

TEST_F(StatesTest, CancelOfAnInsertReturnsToTheRowItStartedFrom) {
  calls->next();
  calls->insert();
  calls->cancel();
  // Insert started from call 2, so cancel returns there.
  EXPECT_EQ(text(*calls, "Dcnumber"), "2");
  EXPECT_EQ(calls->state(), State::Browse);
}

}  // namespace
}  // namespace velmor::data::testing
