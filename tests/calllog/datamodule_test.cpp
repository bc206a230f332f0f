// The data module's own operations: the new-row defaults and the open-follow-up count
// made before every post of a call row.
#include <QLabel>

#include "core/errors.h"
#include "core/messages.h"
#include "program.h"
#include "fixture.h"
#include "udm.h"
#include "umain.h"

using namespace velmor;

class DataModuleTest : public CallLogTest {
 protected:
  void SetUp() override {
    CallLogTest::SetUp();
    makeFolder();
    createProgram();
    showMainWindow();
  }
  void addCall(const QString& type, const QString& status) {
    dm->dbwrkfollowups.insert();
    dm->dbwrkfollowups.fieldByName("Dctype").setAsString(type);
    dm->dbwrkfollowups.fieldByName("DStatus").setAsString(status);
    dm->dbwrkfollowups.post();
  }
};

TEST_F(DataModuleTest, NewRowDefaultsDoNotMarkTheRowChanged) {
  dm->dbcalls.insert();
  EXPECT_EQ(dm->dbcalls.fieldByName("DStatus").asString(), "Open");
  EXPECT_EQ(dm->dbcalls.fieldByName("Dctype").asString(), "C");
  EXPECT_FALSE(dm->dbcalls.fieldByName("DFollowup").asBoolean());
  EXPECT_FALSE(dm->dbcalls.modified());
  dm->dbcalls.first();  // leaving the untouched row abandons it
  EXPECT_EQ(dm->dbcalls.recordCount(), 0);

  dm->dbname.insert();
  EXPECT_FALSE(dm->dbname.fieldByName("FCurrcust").asBoolean());
  EXPECT_FALSE(dm->dbname.modified());
  dm->dbname.cancel();
}

TEST_F(DataModuleTest, CountBeforeEveryPostShowsTheStoredOpenFollowUps) {
  // Before the main window's views exist, the work cursor carries its own filter of all
  // follow-ups; the open-follow-up filter comes with the views.
  dm->dbwrkfollowups.setFilter("DStatus = \"Open\" .AND. DCtype = \"F\"");
  struct Case {
    int openFollowUps;
    QString label;
  } cases[] = {{0, "0  Open Follow Up(s)"}, {3, "3  Open Follow Up(s)"}};
  int added = 0;
  for (const Case& c : cases) {
    while (added < c.openFollowUps) {
      addCall("F", "Open");
      ++added;
    }
    addCall("F", "Completed");  // not counted
    dm->dbcalls.insert();
    dm->dbcalls.fieldByName("DName").setAsString("Ann");
    dm->dbcalls.post();
    EXPECT_EQ(fmmain->lblnofollowups->text(), c.label);
  }
}

TEST_F(DataModuleTest, ARowThatIsLeftAndThenPostedIsCountedTwice) {
  dm->dbwrkfollowups.setFilter("DStatus = \"Open\" .AND. DCtype = \"F\"");
  int counts = 0;
  dm->dscalls.setOnUpdateData([&](DataSource& s) {
    ++counts;
    dm->dscallsUpdateData(s);
  });
  dm->dbcalls.insert();
  dm->dbcalls.fieldByName("DName").setAsString("Ann");
  dm->dbcalls.settlePendingRow();  // leaving the row posts it
  EXPECT_EQ(counts, 2);
  EXPECT_EQ(fmmain->lblnofollowups->text(), "0  Open Follow Up(s)");
}

TEST_F(DataModuleTest, ClosedWorkCursorStopsThePost) {
  dm->dbwrkfollowups.close();
  dm->dbcalls.insert();
  dm->dbcalls.fieldByName("DName").setAsString("Ann");
  EXPECT_THROW(dm->dbcalls.post(), TableClosedError);
  EXPECT_EQ(dm->dbcalls.state(), TableComponent::State::Insert);
}
