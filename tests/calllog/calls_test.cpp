// The main window's call operations: new calls and their numbers, follow-ups and their
// history text, the completion line, the date-and-time stamps, the response lines,
// delete and Exit, each checked on the rows stored in the data folder.
#include <QFile>

#include "callsfixture.h"
#include "core/errors.h"
#include "core/messages.h"

using velmor::DbNavigator;
using velmor::data::TableComponent;
using velmor::table::Value;

namespace {
// The fixture's stamp text for its fixed moment, used to build every expected Details and Actions
// string so that the expectations and the clock stay in step.
const std::string kStamp = CallsTest::kStamp;
// Stored memo text breaks lines with CR LF, while the editors show plain "\n", as the follow-up
// test compares both forms.
const std::string kCrLf = "\r\n";
}  // namespace

// ---------------------------------------------------------------- new calls

TEST_F(CallsTest, NewCallTakesTheNextNumberAndIsStoredWithItsDefaults) {
  // Each case starts from a fresh data folder, so whether a users row exists is the only
  // difference between them.
  struct Case {
    const char* name;
    bool withUser;
    int expectedNumber;
    const char* expectedUser;
  } cases[] = {{"user record with 41 given", true, 42, "ann"},
               {"empty users table", false, 1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // TearDown, removing the folder and SetUp again throw away the previous case's users row and
    // calls; without this the second case would find a users row and not get number 1.
    TearDown();
    QDir(folder_).removeRecursively();
    SetUp();
    // The users record says 41 numbers were already given, so the new call must take 42.
    if (c.withUser) addUser("ann", 41);
    start();
    fmmain->NewCall1->trigger();
    // Lets queued events run, such as the focus moving to eTask, before focus and field text are
    // checked.
    QApplication::processEvents();
    // The number is stored at once; the call only lives in the inserting row.
    EXPECT_EQ(storedLastNumber(), c.expectedNumber);
    EXPECT_EQ(stored("users.adt").size(), 1u);
    EXPECT_TRUE(storedCalls().empty());
    // The new row is in Insert and marked modified, which is why Exit below stores it even though
    // nothing was typed.
    EXPECT_EQ(dm->dbcalls.state(), TableComponent::State::Insert);
    EXPECT_TRUE(dm->dbcalls.modified());
    EXPECT_EQ(focusName(), "eTask");
    // The date editor shows the fixture's day in the month-first format.
    EXPECT_EQ(fmmain->eDate->text(), "04/08/2016");

    // Exit posts the pending insert before hiding the window; only then does the call appear in
    // calls.adt.
    fmmain->Exit1->trigger();
    EXPECT_FALSE(fmmain->isVisible());
    const auto calls = storedCalls();
    ASSERT_EQ(calls.size(), 1u);
    const Row& call = calls[0];
    // With an empty users table, the stored record added by the new call has no user name, and the
    // numbering starts at 1.
    EXPECT_EQ(call.text("DUser"), c.expectedUser);
    EXPECT_EQ(call.number("Dcnumber"), c.expectedNumber);
    // A pointer of 0 marks a call of its own; follow-ups carry the Dseq of the row they were made
    // from.
    EXPECT_EQ(call["Dcpointer"], Value(int32_t(0)));
    EXPECT_EQ(call.text("Dctype"), "C");
    EXPECT_EQ(call.text("DStatus"), "Open");
    EXPECT_EQ(call["DFollowup"], Value(false));
    EXPECT_EQ(call["DDate"], Value(day(2016, 4, 8)));
    EXPECT_EQ(call["DTime"], Value(timeOfDay(QTime(15, 15, 7))));
    EXPECT_TRUE(call["DTask"].isNull());
    EXPECT_TRUE(call["DDetails"].isNull());
  }
}

TEST_F(CallsTest, NewCallsInARowAndACancelledOneKeepEveryNumberUsed) {
  addUser("ann", 0);
  start();
  // Two new calls without typing anything: the first is stored before the second starts.
  press(DbNavigator::Button::Insert);
  fmmain->NewCall1->trigger();
  auto calls = storedCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].number("Dcnumber"), 1);
  EXPECT_EQ(calls[0].text("DStatus"), "Open");
  EXPECT_EQ(calls[0].text("Dctype"), "C");
  EXPECT_EQ(calls[0].text("DUser"), "ann");
  EXPECT_EQ(currentNumber(), 2);
  // Cancel drops the row; its number stays taken.
  press(DbNavigator::Button::Cancel);
  EXPECT_EQ(storedCalls().size(), 1u);
  EXPECT_EQ(storedLastNumber(), 2);
  fmmain->NewCall1->trigger();
  EXPECT_EQ(currentNumber(), 3);
  fmmain->Exit1->trigger();
  calls = storedCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].number("Dcnumber"), 3);
  EXPECT_TRUE(velmor::Messages::shownTexts().isEmpty());
}

// A user record that cannot be changed gives no number and leaves the new row with its
// defaults only; a refused store of the counter leaves no lock behind.
TEST_F(CallsTest, NewCallTakesNoNumberWhenTheUserRecordCannotBeChanged) {
  addUser("ann", 7);
  start();
  {
    // A second component on the same connection stands for another workstation; its edit holds the
    // users record's lock until the block ends and it is destroyed.
    TableComponent otherWorkstation(dm->AdsConnection1, "other");
    otherWorkstation.setTableName("users.adt");
    otherWorkstation.open();
    otherWorkstation.edit();
    // Clearing first means only the messages from this NewCall1 are compared.
    velmor::Messages::clearShown();
    fmmain->NewCall1->trigger();
    EXPECT_EQ(velmor::Messages::shownTexts(), QStringList{"dbusers: Record locked by another user"});
    EXPECT_EQ(dm->dbcalls.state(), TableComponent::State::Insert);
    // The row exists but is unmodified with a null number, so leaving it would store nothing and
    // the counter stays at 7.
    EXPECT_FALSE(dm->dbcalls.modified());
    EXPECT_TRUE(dm->dbcalls.fieldByName("Dcnumber").isNull());
    EXPECT_EQ(storedLastNumber(), 7);
  }
  // Making the before-post hook throw refuses the counter's store; the error's text is what the
  // user sees, and dbusers is back in Browse, so no edit or lock is left on the users record.
  dm->dbusers.setOnBeforePost([](TableComponent&) { throw velmor::DatabaseError("refused"); });
  velmor::Messages::clearShown();
  fmmain->NewCall1->trigger();
  EXPECT_EQ(velmor::Messages::shownTexts(), QStringList{"refused"});
  EXPECT_EQ(dm->dbusers.state(), TableComponent::State::Browse);
  EXPECT_EQ(storedLastNumber(), 7);
  // With the hook cleared, the next call counts on from the 7 that is still stored and takes 8.
  dm->dbusers.setOnBeforePost({});
  fmmain->NewCall1->trigger();
  EXPECT_EQ(currentNumber(), 8);
  EXPECT_EQ(storedLastNumber(), 8);
}

// ---------------------------------------------------------------- follow-ups

TEST_F(CallsTest, FollowUpCarriesTheCallAndItsHistory) {
  addUser("bob", 5);
  addRow({{"DUser", "ann"}, {"Dcnumber", int32_t(5)}, {"Dcpointer", int32_t(0)}, {"Dctype", "C"},
          {"DFollowup", false}, {"DStatus", "Open"}, {"DDate", day(2016, 4, 1)}, {"DTask", "Sales"},
          {"DName", "Dana Reyes"}, {"DCompany", "Reyes & Co"}, {"Dphone1", "(555) 123-4567"},
          {"DExt1", "12"}, {"DRegarding", "Quote"}, {"DDetails", "Asked for a quote"}, {"DActions", ""}});
  start();
  // cxButton5 makes a follow-up of the current call.
  fmmain->cxButton5->click();
  QApplication::processEvents();
  EXPECT_EQ(focusName(), "eTask");
  const auto calls = storedCalls();
  ASSERT_EQ(calls.size(), 2u);
  const Row& call = calls[0];
  const Row& followUp = calls[1];
  // The source row is posted with DFollowup set, keeping its status and type.
  EXPECT_TRUE(call.flag("DFollowup"));
  EXPECT_EQ(call.text("DStatus"), "Open");
  EXPECT_EQ(call.text("Dctype"), "C");
  // The history is the Details header, the source Details, CR LF, the Actions header, the source
  // Actions (empty here), then CR LF.
  EXPECT_EQ(followUp.text("DDetails"),
            "Previous Details...." + kCrLf + "Asked for a quote" + kCrLf + "Previous Actions...." + kCrLf + kCrLf);
  // The user comes from the users record (bob), not from the source row, while the call number is
  // copied rather than taken.
  EXPECT_EQ(followUp.text("DUser"), "bob");
  EXPECT_EQ(followUp.number("Dcnumber"), 5);
  // The follow-up points to the source row's own Dseq, not to its call number.
  EXPECT_EQ(followUp.number("Dcpointer"), call.number("Dseq"));
  EXPECT_EQ(followUp.text("Dctype"), "F");
  EXPECT_EQ(followUp.text("DStatus"), "Open");
  EXPECT_EQ(followUp["DFollowup"], Value(false));
  EXPECT_EQ(followUp["DDate"], Value(day(2016, 4, 8)));
  EXPECT_EQ(followUp["DTime"], Value(timeOfDay(QTime(15, 15, 7))));
  for (const char* carried : {"DName", "DCompany", "Dphone1", "DExt1", "DRegarding"})
    EXPECT_EQ(followUp.text(carried), call.text(carried)) << carried;
  EXPECT_TRUE(followUp["DTask"].isNull());
  EXPECT_TRUE(followUp["DActions"].isNull());
  EXPECT_TRUE(followUp["DFDate"].isNull());
  EXPECT_EQ(storedLastNumber(), 5) << "a follow-up takes no number";
  // The work memo shows the same history with "\n" line breaks.
  EXPECT_EQ(fmmain->wrkmemo->toPlainText(),
            "Previous Details....\nAsked for a quote\nPrevious Actions....\n\n");
}

// Which row each follow-up points to, and the history each one carries.
TEST_F(CallsTest, FollowUpsPointToTheRowTheyWereMadeFrom) {
  addUser("ann", 9);
  addRow({{"DUser", "ann"}, {"Dcnumber", int32_t(9)}, {"Dcpointer", int32_t(0)}, {"Dctype", "C"},
          {"DFollowup", false}, {"DStatus", "Open"}, {"DDetails", "first\r\n"}, {"DActions", "called\r\nback"}});
  start();
  fmmain->cxButton5->click();  // of the call; the new follow-up stays current
  const int call = storedCalls()[0].number("Dseq");
  // The follow-up is current after the click, so its Dseq is read from the data set.
  const int followUp = dm->dbcalls.fieldByName("Dseq").asInteger();
  fmmain->cxButton5->click();  // of the follow-up just made
  // Seeks by user, call number and pointer; pointer 0 finds the original call again.
  ASSERT_TRUE(dm->dbcalls.seek({"ann", 9, 0}));
  fmmain->cxButton5->click();  // a second one of the call
  const auto rows = storedCalls();
  ASSERT_EQ(rows.size(), 4u);
  // Traced: header, CR LF, "first\r\n", CR LF, header, CR LF, "called\r\nback", CR LF; the Details
  // already end in a break, so an empty line follows "first".
  const std::string ofCall =
      "Previous Details...." + kCrLf + "first" + kCrLf + kCrLf + "Previous Actions...." + kCrLf + "called" + kCrLf + "back" + kCrLf;
  // Rows in stored order: the call, its first follow-up, the follow-up of that follow-up, and the
  // call's second follow-up; only rows that got a follow-up are flagged.
  struct Expected {
    int pointer;
    std::string details;
    bool followedUp;
  } expected[] = {{0, "first" + kCrLf, true},
                  {call, ofCall, true},
                  {followUp, "Previous Details...." + kCrLf + ofCall + kCrLf + "Previous Actions...." + kCrLf + kCrLf, false},
                  {call, ofCall, false}};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].number("Dcnumber"), 9);
    EXPECT_EQ(rows[i].number("Dcpointer"), expected[i].pointer);
    EXPECT_EQ(rows[i].text("DDetails"), expected[i].details);
    EXPECT_EQ(rows[i].flag("DFollowup"), expected[i].followedUp);
  }
}

// With no current call, a blank call is posted so that the follow-up has a Dseq to point to.
TEST_F(CallsTest, FollowUpInAnEmptyViewStoresABlankCallFirst) {
  addUser("ann", 3);
  start();
  ASSERT_TRUE(dm->dbcalls.isEmpty());
  fmmain->cxButton5->click();
  const auto rows = storedCalls();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text("DStatus"), "Open");
  EXPECT_EQ(rows[0].text("Dctype"), "C");
  EXPECT_TRUE(rows[0].flag("DFollowup"));
  // The blank call has no user, number, date or time, and the follow-up copies its null number as
  // 0.
  for (const char* empty : {"DUser", "Dcnumber", "DDate", "DTime"})
    EXPECT_TRUE(rows[0][empty].isNull()) << empty;
  EXPECT_EQ(rows[1].number("Dcnumber"), 0);
  EXPECT_EQ(rows[1].number("Dcpointer"), rows[0].number("Dseq"));
  EXPECT_EQ(rows[1].text("DDetails"),
            "Previous Details...." + kCrLf + kCrLf + "Previous Actions...." + kCrLf + kCrLf);
  // Neither row took a number.
  EXPECT_EQ(storedLastNumber(), 3);
}

// ---------------------------------------------------------------- completion

TEST_F(CallsTest, ChoosingCompletedAppendsTheCompletionLineAndStores) {
  addUser("ann", 1);
  addRow({{"Dcnumber", int32_t(1)}, {"Dctype", "C"}, {"DStatus", "Open"}, {"DFollowup", false},
          {"DActions", "Called back"}});
  start();
  // Choosing Completed from the open list appends the completion line and posts at once, leaving
  // Browse.
  closeStatusList("Completed");
  EXPECT_EQ(dm->dbcalls.state(), TableComponent::State::Browse);
  auto call = storedCalls()[0];
  EXPECT_EQ(call.text("DStatus"), "Completed");
  EXPECT_EQ(call.text("DActions"), "Called back" + kCrLf + "Completed :" + kStamp);
  // Closed again on the same row without a choice: a second line, stored again.
  moment_ = moment_.addSecs(60);
  // Closing without a choice while Completed is still selected counts as completing again and
  // appends a second line.
  closeStatusList();
  call = storedCalls()[0];
  EXPECT_EQ(call.text("DActions"), "Called back" + kCrLf + "Completed :" + kStamp + kCrLf +
                                       "Completed :04/08/2016 3:16:07 PM");
  EXPECT_TRUE(velmor::Messages::shownTexts().isEmpty());
}

TEST_F(CallsTest, OtherStatusesAppendNothing) {
  addUser("ann", 1);
  addRow({{"Dcnumber", int32_t(1)}, {"Dctype", "C"}, {"DStatus", "Completed"}, {"DFollowup", false}});
  // Adds "Waiting" with a null first column to the status table so that it can be chosen in the
  // list.
  appendRow("stat.adt", {Value(), Value("Waiting")});
  start();
  fmmain->DisplayAllCalls1->trigger();
  struct Case {
    const char* name;
    const char* typedCompany;  // a change typed before the list closes
    const char* chosen;
    TableComponent::State after;
    const char* storedStatus;
    const char* storedCompany;
  } cases[] = {
      {"Open chosen", nullptr, "Open", TableComponent::State::Browse, "Open", ""},
      {"Waiting chosen after typing", "Acme", "Waiting", TableComponent::State::Browse, "Waiting", "Acme"},
      {"closed without a choice", nullptr, nullptr, TableComponent::State::Browse, "Waiting", "Acme"},
  };
  // The cases run in order on the same row; the third expects the Waiting status and the Acme
  // typed in the second.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.typedCompany) {
      fmmain->eCompany->setFocus();
      fmmain->eCompany->selectAll();
      QTest::keyClicks(fmmain->eCompany, c.typedCompany);
    }
    // An empty text means the list closes without a choice.
    closeStatusList(c.chosen ? c.chosen : "");
    EXPECT_EQ(dm->dbcalls.state(), c.after);
    const auto call = storedCalls()[0];
    EXPECT_EQ(call.text("DStatus"), c.storedStatus);
    EXPECT_EQ(call.text("DCompany"), c.storedCompany);
    // Statuses other than Completed leave Actions null.
    EXPECT_TRUE(call["DActions"].isNull());
  }
  // Set with the keyboard while the list stays closed: no completion.
  fmmain->eStatus->setFocus();
  fmmain->eStatus->setCurrentIndex(fmmain->eStatus->findText("Open"));
  // Down on the closed combo box changes the status to Completed without the list, and no
  // completion line is added.
  key(fmmain->eStatus, Qt::Key_Down);
  EXPECT_EQ(fmmain->eStatus->currentText(), "Completed");
  EXPECT_EQ(fmmain->eActions->editText(), "");
}

// ---------------------------------------------------------------- stamps and responses

TEST_F(CallsTest, StampFollowsTheDateOrderAndLeavesOutMidnight) {
  struct Case {
    const char* name;
    const char* dateFormat;
    QTime time;
    const char* stamp;
  } cases[] = {
      {"month first, afternoon", "MM/dd/ccyy", QTime(15, 15, 7), "04/08/2016 3:15:07 PM"},
      {"day first, morning", "dd/MM/ccyy", QTime(9, 5, 0), "08/04/2016 9:05:00 AM"},
      {"a second after midnight", "MM/dd/ccyy", QTime(0, 0, 1), "04/08/2016 12:00:01 AM"},
      {"midnight exactly", "MM/dd/ccyy", QTime(0, 0), "04/08/2016"},
  };
  // The date format is a setting shared by the whole process; it is put back below so later tests
  // see the month-first format again.
  auto& settings = velmor::data::ClientSettings::instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.setDateFormat(c.dateFormat);
    // Traced: 00:00:01 still shows its time as 12:00:01 AM, but exactly 00:00 gives the date
    // alone.
    EXPECT_EQ(velmor::calllog::dateTimeStamp({QDate(2016, 4, 8), c.time}), c.stamp);
  }
  settings.setDateFormat("MM/dd/ccyy");
}

// The rule traced by the cases: an empty field or one ending in a line break gets the stamp plus
// CR LF, and an unterminated one gets CR LF plus the stamp with no trailing break; so "x" with two
// stamps ends in CR LF and the stamp.
TEST_F(CallsTest, StampsAreAppendedAsLinesAndStoredWithTheNextPost) {
  struct Case {
    const char* name;
    const char* field;
    std::string before;
    int stamps;
    std::string after;
  } cases[] = {
      {"Details empty, one stamp", "DDetails", "", 1, kStamp + kCrLf},
      {"Details empty, two stamps", "DDetails", "", 2, kStamp + kCrLf + kStamp + kCrLf},
      {"Details unterminated", "DDetails", "Spoke to Dana", 1, "Spoke to Dana" + kCrLf + kStamp},
      {"Details ending in a line break", "DDetails", "a" + kCrLf, 1, "a" + kCrLf + kStamp + kCrLf},
      {"Actions empty", "DActions", "", 1, kStamp + kCrLf},
      {"Actions unterminated, two stamps", "DActions", "x", 2, "x" + kCrLf + kStamp + kCrLf + kStamp},
  };
  // Each case rebuilds the folder so that the row starts with only that case's text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    QDir(folder_).removeRecursively();
    SetUp();
    addRow({{"Dcnumber", int32_t(1)}, {"Dctype", "C"}, {"DStatus", "Open"}, {c.field, c.before}});
    start();
    // The grid holds the focus so the check below shows that the buttons do not take it.
    fmmain->grdcalls->setFocus();
    QToolButton* button = std::string(c.field) == "DDetails" ? fmmain->btnInsertTime : fmmain->btnInsertActionTime;
    for (int i = 0; i < c.stamps; ++i) button->click();
    EXPECT_EQ(focusName(), "grdcalls") << "the focus stays";
    // The stamps only put the row into Edit; the field's stored text changes with the Post.
    EXPECT_EQ(dm->dbcalls.state(), TableComponent::State::Edit);
    EXPECT_EQ(storedCalls()[0].text(c.field), c.before) << "nothing posted yet";
    press(DbNavigator::Button::Post);
    EXPECT_EQ(storedCalls()[0].text(c.field), c.after);
  }
}

TEST_F(CallsTest, ResponseItemsAddTheStampAndTheTextAfterTheFirstAmpersand) {
  const std::string forty = "Sent the price list and the order form..";  // 40 characters
  // Each caption becomes an item of the Actions menu.
  addResponses({"&Quoted", "Left a message", "Parts & labour", "Sent the price list and the order form.."});
  addRow({{"Dcnumber", int32_t(1)}, {"Dctype", "C"}, {"DStatus", "Open"}});
  start();
  struct Case {
    const char* caption;
    std::string line;
  } cases[] = {{"&Quoted", "Quoted "},
               {"Left a message", "Left a message "},
               {"Parts & labour", " labour "},
               {"Sent the price list and the order form..", forty + " "}};
  // Every item appends the stamp, CR LF, its text and CR LF, so the expected text grows with each
  // case.
  std::string expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    QAction* item = nullptr;
    for (QAction* a : fmmain->mnuActions->actions())
      if (a->text() == c.caption) item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    // Traced: "&Quoted" gives "Quoted ", "Parts & labour" gives " labour ", and a caption with no
    // "&" is kept whole; each gets a trailing space.
    expected += kStamp + kCrLf + c.line + kCrLf;
    EXPECT_EQ(fmmain->eActions->editText().toStdString(), expected);
  }
  press(DbNavigator::Button::Post);
  EXPECT_EQ(storedCalls()[0].text("DActions"), expected);
  // Captions are cut to 40 characters before the "&" is looked for.
  EXPECT_EQ(velmor::calllog::responseText(QString::fromStdString(forty) + "&more"), QString::fromStdString(forty));
}

// ---------------------------------------------------------------- delete and Exit

TEST_F(CallsTest, DeleteTakesOnlyTheCurrentRowAtOnce) {
  addUser("ann", 4);
  addRow({{"DUser", "ann"}, {"Dcnumber", int32_t(4)}, {"Dcpointer", int32_t(0)}, {"Dctype", "C"},
          {"DStatus", "Open"}, {"DFollowup", true}});
  addRow({{"DUser", "ann"}, {"Dcnumber", int32_t(4)}, {"Dcpointer", int32_t(1)}, {"Dctype", "F"},
          {"DStatus", "Open"}});
  start();
  // The filter leaves only the call in the view, so Delete removes it while its follow-up stays
  // stored.
  dm->dbcalls.setFilter("Dctype = 'C'");
  press(DbNavigator::Button::Delete);
  EXPECT_TRUE(velmor::Messages::shownTexts().isEmpty()) << "no question";
  auto rows = storedCalls();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text("Dctype"), "F");
  // In the now empty view: the data set's error, nothing deleted.
  velmor::Messages::clearShown();
  fmmain->grdcalls->setFocus();
  // Ctrl+Delete on the grid of an empty view reaches the data set, which reports the error and
  // deletes nothing.
  key(fmmain->grdcalls, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(velmor::Messages::shownTexts(),
            QStringList{"dbcalls: Cannot perform this operation on an empty dataset"});
  EXPECT_EQ(storedCalls().size(), 1u);
  // A new call deleted before it was stored is discarded; its number stays used.
  fmmain->NewCall1->trigger();
  fmmain->DeleteCall1->trigger();
  EXPECT_EQ(dm->dbcalls.state(), TableComponent::State::Browse);
  EXPECT_EQ(storedCalls().size(), 1u);
  EXPECT_EQ(storedLastNumber(), 5);
}

TEST_F(CallsTest, ExitStoresOnlyAChangedCall) {
  struct Case {
    const char* name;
    bool typed;
    const char* stored;
  } cases[] = {{"a name typed, still in the field", true, "Dana"},
               {"in editing with nothing assigned", false, "Old"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    QDir(folder_).removeRecursively();
    SetUp();
    addRow({{"Dcnumber", int32_t(1)}, {"Dctype", "C"}, {"DStatus", "Open"}, {"DCompany", "Old"}});
    start();
    // The typed case leaves the text in the editor, not yet assigned to the field; the other only
    // enters Edit.
    if (c.typed) {
      fmmain->eCompany->setFocus();
      fmmain->eCompany->selectAll();
      QTest::keyClicks(fmmain->eCompany, "Dana");
    } else {
      dm->dbcalls.edit();
    }
    // The whole folder's bytes are compared, so any write on Exit would show up, not just a
    // changed field.
    const QByteArray before = folderBytes();
    fmmain->Exit1->trigger();
    EXPECT_FALSE(fmmain->isVisible());
    EXPECT_EQ(storedCalls()[0].text("DCompany"), c.stored);
    if (!c.typed) EXPECT_EQ(folderBytes(), before) << "nothing written";
  }
}

TEST_F(CallsTest, ExitKeepsTheWindowWhenThePostFails) {
  addRow({{"Dcnumber", int32_t(1)}, {"Dctype", "C"}, {"DStatus", "Open"}});
  start();
  dm->dbcalls.edit();
  dm->dbcalls.fieldByName("DName").setAsString("Dana");
  // The hook throws on post, so Exit's store of the edited row fails.
  dm->dbcalls.setOnBeforePost([](TableComponent&) { throw velmor::DatabaseError("refused"); });
  fmmain->Exit1->trigger();
  // On a failed post the window stays open, the error is shown and the row stays in Edit, so
  // nothing typed is lost.
  EXPECT_TRUE(fmmain->isVisible());
  EXPECT_EQ(velmor::Messages::shownTexts(), QStringList{"refused"});
  EXPECT_EQ(dm->dbcalls.state(), TableComponent::State::Edit);
}

// A call row with a flipped bit is not left out of the calls: the user who moves onto it
// gets the error box naming the file and the row, and the window goes on.
TEST_F(CallsTest, ADamagedCallRowIsShownAsAnErrorBoxNotLeftOut) {
  // Three calls numbered 1 to 3, with Bravo's row in the middle.
  addCalls({{1, "C", "Open", false, "Alpha"}, {2, "C", "Open", false, "Bravo"}, {3, "C", "Open", false, "Charlie"}});
  {
    QFile file(QString::fromStdString(tablePath("calls.adt")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf("Bravo");
    ASSERT_GE(at, 0);
    // Flipping the lowest bit of the first byte of "Bravo" damages that row's stored data; the
    // bytes are written back at the start of the file, keeping its size.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    file.seek(0);
    file.write(bytes);
  }
  start();
  // The open-follow-up count of the set-up reads every call: it meets the row first; the
  // calls grid, reading the rows after the newest, meets it too.
  EXPECT_EQ(velmor::Messages::shownTexts(), QStringList({"dbwrkfollowups: calls.adt: row 1 is damaged",
                                                          "dbcalls: calls.adt: row 1 is damaged"}));
  velmor::Messages::clearShown();
  // The grid starts on the newest call, Charlie, the row after Bravo's.
  ASSERT_EQ(dm->dbcalls.fieldByName("DName").asString(), "Charlie");  // the newest call
  // Prior would move onto the damaged row, so it reports the error and the cursor stays on
  // Charlie.
  press(DbNavigator::Button::Prior);
  EXPECT_EQ(velmor::Messages::shownTexts(), QStringList{"dbcalls: calls.adt: row 1 is damaged"});
  EXPECT_EQ(dm->dbcalls.fieldByName("DName").asString(), "Charlie");  // where it stood
  EXPECT_TRUE(fmmain->isVisible());
}
