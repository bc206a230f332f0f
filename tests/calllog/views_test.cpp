// The six views of the calls, the start view of the set-up with its open-follow-up
// count, and the display of one call with its follow-ups, each checked on the calls
// cursor and on what the window shows.
#include <QLabel>
#include <QPushButton>

#include "mainwindowfixture.h"
#include "widgets/dbcheckbox.h"

using velmor::data::TableComponent;

namespace {

// A dozen rows: six calls (one with a status of its own) and six follow-ups of calls
// 1, 5 and 6, three of them open.
const std::vector<MainWindowTest::Call> kDozen = {
    {1, "C", "Open", true},  {2, "C", "Completed"},       {3, "C", "Open"},
    {4, "C", "Waiting"},     {5, "C", "Open", true},      {6, "C", "Completed", true},
    {1, "F", "Open"},        {1, "F", "Completed"},       {5, "F", "Open"},
    {6, "F", "Completed"},   {6, "F", "Waiting"},         {5, "F", "Open"},
};

}  // namespace

class ViewsTest : public MainWindowTest {
 protected:
  void startWithDozen() {
    addCalls(kDozen);
    start();
  }
  std::vector<QString> gridStatuses() {
    std::vector<QString> statuses;
    for (int row = 0; row < gridRows(); ++row) statuses.push_back(gridCell(row, 4));
    return statuses;
  }
};

TEST_F(ViewsTest, EachViewShowsItsRowsNameAndMark) {
  startWithDozen();
  struct Case {
    QAction* Tfmmain::*item;
    std::vector<int> numbers;
    const char* viewName;
    std::vector<QString> gridStatuses;  // the grid lists by status, descending
  } cases[] = {
      {&Tfmmain::DisplayCompletedCalls1, {2, 6}, "Completed Calls Only", {"Completed", "Completed"}},
      {&Tfmmain::DisplayAllCalls1, {1, 2, 3, 4, 5, 6}, "All Calls",
       {"Waiting", "Open", "Open", "Open", "Completed", "Completed"}},
      {&Tfmmain::OpenFollowUps1, {1, 5, 5}, "Open Follow Ups Only", {"Open", "Open", "Open"}},
      {&Tfmmain::DisplayCompletedFollowUps1, {1, 6}, "Completed Follow Ups Only", {"Completed", "Completed"}},
      {&Tfmmain::DisplayAllFollowUps1, {1, 1, 5, 5, 6, 6}, "All Follow Ups",
       {"Waiting", "Open", "Open", "Open", "Completed", "Completed"}},
      {&Tfmmain::DisplayOpenCalls1, {1, 3, 5}, "Open Calls Only", {"Open", "Open", "Open"}},
  };
  for (const Case& c : cases) {
    QAction* item = fmmain->*c.item;
    SCOPED_TRACE(item->text().toStdString());
    item->trigger();
    EXPECT_EQ(currentNumber(), c.numbers.front());  // the view's first row is current
    EXPECT_EQ(viewNumbers(), c.numbers);
    EXPECT_EQ(fmmain->lbldisplaying->text(), c.viewName);
    EXPECT_EQ(checkedViews(), std::vector<QString>{item->text()});
    EXPECT_EQ(gridStatuses(), c.gridStatuses);
  }
}

TEST_F(ViewsTest, StartViewIsTheOpenCallsWithTheLastCurrentAndTheCount) {
  startWithDozen();
  EXPECT_EQ(fmmain->lbldisplaying->text(), "Open Calls Only");
  EXPECT_EQ(checkedViews(), std::vector<QString>{"Open Calls"});
  EXPECT_EQ(currentNumber(), 5);
  EXPECT_EQ(gridRows(), 3);
  EXPECT_EQ(fmmain->lblnofollowups->text(), "3  Open Follow Up(s)");
  EXPECT_TRUE(fmmain->grdcalls->hasFocus());

  // Choosing the view again re-applies it with its first row current.
  fmmain->DisplayOpenCalls1->trigger();
  EXPECT_EQ(currentNumber(), 1);
  EXPECT_EQ(viewNumbers(), (std::vector<int>{1, 3, 5}));
}

TEST_F(ViewsTest, EmptyFolderShowsAnEmptyOpenCallsViewAndNoFollowUps) {
  start();
  EXPECT_TRUE(dm->dbcalls.isEmpty());
  EXPECT_EQ(gridRows(), 0);
  EXPECT_EQ(fmmain->lbldisplaying->text(), "Open Calls Only");
  EXPECT_EQ(fmmain->lblnofollowups->text(), "0  Open Follow Up(s)");
}

TEST_F(ViewsTest, ChangingTheViewPostsAChangedCallAndDropsAnUntouchedOne) {
  startWithDozen();
  dm->dbcalls.edit();  // call 5, the start view's current row
  dm->dbcalls.fieldByName("DName").setAsString("Dana");
  fmmain->DisplayAllCalls1->trigger();
  EXPECT_EQ(dm->dbcalls.state(), TableComponent::State::Browse);
  ASSERT_TRUE(dm->dbcalls.seek({"ann", 5}));
  EXPECT_EQ(dm->dbcalls.fieldByName("DName").asString(), "Dana");

  dm->dbcalls.insert();  // no field assigned: nothing to keep
  fmmain->DisplayAllCalls1->trigger();
  EXPECT_EQ(viewNumbers().size(), 6u);
}

TEST_F(ViewsTest, ShowCallFollowupNeedsTheFollowUpBox) {
  startWithDozen();
  fmmain->DisplayAllCalls1->trigger();
  ASSERT_TRUE(dm->dbcalls.seek({"ann", 3}));
  ASSERT_FALSE(fmmain->efollowup->isChecked());
  const QString filter = dm->dbcalls.filter();
  fmmain->btnShowCallsFollowups->click();
  EXPECT_EQ(dm->dbcalls.filter(), filter);
  EXPECT_EQ(currentNumber(), 3);
  EXPECT_EQ(gridRows(), 6);
  EXPECT_FALSE(fmmain->btnShowOpenCalls->isVisible());
}

TEST_F(ViewsTest, ShowCallFollowupShowsTheCallGroupAndTheWayBack) {
  startWithDozen();
  // The start view's current row is call 5, whose box is set.
  ASSERT_TRUE(fmmain->efollowup->isChecked());
  fmmain->btnShowCallsFollowups->click();
  EXPECT_EQ(viewNumbers(), (std::vector<int>{5, 5, 5}));
  EXPECT_EQ(gridRows(), 3);
  EXPECT_EQ(fmmain->lbldisplaying->text(), "Open Calls Only");  // the report's selection
  EXPECT_EQ(checkedViews(), std::vector<QString>{"Open Calls"});
  EXPECT_TRUE(fmmain->btnShowOpenCalls->isVisible());

  // Every follow-up of the call, whatever its status; the row shown stays current.
  fmmain->DisplayAllCalls1->trigger();
  ASSERT_TRUE(dm->dbcalls.seek({"ann", 6}));
  const auto six = dm->dbcalls.currentRowId();
  fmmain->btnShowCallsFollowups->click();
  EXPECT_EQ(dm->dbcalls.currentRowId(), six);
  EXPECT_EQ(viewNumbers(), (std::vector<int>{6, 6, 6}));
  std::vector<QString> statuses;
  for (int row = 0; row < gridRows(); ++row) statuses.push_back(gridCell(row, 4));
  EXPECT_EQ(statuses, (std::vector<QString>{"Waiting", "Completed", "Completed"}));
  EXPECT_EQ(fmmain->lbldisplaying->text(), "All Calls");

  // A view from the menu leaves the way back shown; the way back hides itself.
  fmmain->DisplayAllCalls1->trigger();
  EXPECT_EQ(viewNumbers(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(fmmain->btnShowOpenCalls->isVisible());
  fmmain->btnShowOpenCalls->click();
  EXPECT_EQ(viewNumbers(), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(fmmain->lbldisplaying->text(), "Open Calls Only");
  EXPECT_EQ(checkedViews(), std::vector<QString>{"Open Calls"});
  EXPECT_FALSE(fmmain->btnShowOpenCalls->isVisible());
}

TEST_F(ViewsTest, RestoreFromTheIconReturnsToTheOpenCalls) {
  startWithDozen();
  fmmain->DisplayCompletedFollowUps1->trigger();
  fmmain->HideQuorrin1->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(fmmain->isVisible());
  EXPECT_TRUE(fmmain->CoolTrayIcon1->isIconVisible());

  fmmain->RestoreQuorrin1->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(fmmain->isVisible());
  EXPECT_EQ(checkedViews(), std::vector<QString>{"Open Calls"});
  EXPECT_EQ(fmmain->lbldisplaying->text(), "Open Calls Only");
  EXPECT_EQ(viewNumbers(), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(gridRows(), 3);
}

// The way back hides itself under the pointer: the focus then goes to the grid, not on
// along the tab order into a field whose text one keystroke would replace.
TEST_F(ViewsTest, ShowOpenCallsLeavesTheFocusInTheGrid) {
  addCalls({{1, "C", "Open", true, "Ann Lee"}, {1, "F", "Open"}});
  start();
  fmmain->btnShowCallsFollowups->click();
  ASSERT_TRUE(fmmain->btnShowOpenCalls->isVisible());
  QTest::mouseClick(fmmain->btnShowOpenCalls, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(fmmain->btnShowOpenCalls->isVisible());
  EXPECT_EQ(focusName(), "grdcalls");
}
