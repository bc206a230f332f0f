// The main window: its menus and controls, Enter and Tab, the jump-to keys, the options
// applied by the set-up (headings, date format, phone mask), the periodic refresh, the
// kept position and the close box.
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QWindow>

#include "mainwindowfixture.h"
#include "core/errors.h"
#include "core/messages.h"
#include "program.h"
#include "uquestion.h"
#include "widgets/dbcheckbox.h"
#include "widgets/dbedits.h"
#include "widgets/dblookupcombo.h"
#include "widgets/dbmemo.h"
#include "widgets/gradientpanel.h"
#include "widgets/statusbar.h"

using velmor::data::TableComponent;

namespace {

// Looks the action up by object name among all of the window's descendants, so menu and toolbar
// items are both found. It returns null when no child action has that name, and the menu test
// turns that into a failed assertion.
QAction* findItem(const QString& name) { return fmmain->findChild<QAction*>(name); }

// A close asked for by the window system (the title bar's close box, Alt+F4): sent to
// the native window, which hands it to the widget as a spontaneous close.
void clickCloseBox() {
  QCloseEvent close;
  QCoreApplication::sendEvent(fmmain->windowHandle(), &close);
  // Runs the queued follow-up of the close before the caller checks visibility or stored data.
  QApplication::processEvents();
}

}  // namespace

TEST_F(MainWindowTest, WindowHasItsCaptionSizeAndFixedBorder) {
  start();
  EXPECT_EQ(fmmain->windowTitle(), "Quorrin - Main");
  EXPECT_EQ(fmmain->size(), QSize(701, 547));
  // Equal minimum and maximum sizes are how the fixed border shows in Qt: the window cannot be
  // resized by dragging.
  EXPECT_EQ(fmmain->minimumSize(), fmmain->maximumSize());
  // With the maximize hint cleared and the minimize hint kept, only minimizing is offered.
  // Minimizing is what sends the window to the tray icon in the later test.
  EXPECT_FALSE(fmmain->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(fmmain->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(fmmain->Shader1->fromColor(), QColor(240, 251, 255));
  EXPECT_EQ(fmmain->Shader1->toColor(), QColor(192, 192, 192));
  EXPECT_EQ(fmmain->Shader1->steps(), 100);
  EXPECT_EQ(fmmain->grdcalls->size(), QSize(685, 177));
  EXPECT_EQ(fmmain->TBToolbar1->height(), 23);
  EXPECT_EQ(fmmain->fcStatusBar1->height(), 22);
  EXPECT_FALSE(fmmain->wrkmemo->isVisible());
  // The open-calls button shows only while one call's records are displayed (see
  // EnterPressesTheFocusedButton), so it starts hidden.
  EXPECT_FALSE(fmmain->btnShowOpenCalls->isVisible());
  EXPECT_TRUE(fmmain->Timer1->isActive());
  // 10000 ms is a refresh every ten seconds. The refresh tests call Timer1Timer directly rather
  // than wait for a tick.
  EXPECT_EQ(fmmain->Timer1->interval(), 10000);
  // Every control lies inside the client area.
  for (QWidget* w : fmmain->Shader1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Hidden children are skipped because their geometry need not fit the laid-out client area.
    if (!w->isVisible()) continue;
    // geometry() is in Shader1's coordinates, the same frame as rect(), so containment is a direct
    // comparison. The object name in the message names the control that overflows.
    EXPECT_TRUE(fmmain->Shader1->rect().contains(w->geometry())) << w->objectName().toStdString();
  }
}

TEST_F(MainWindowTest, MenuItemsHaveTheirCaptionsShortcutsAndStates) {
  start();
  struct Case {
    const char* name;
    const char* caption;
    QKeySequence shortcut;
    bool visible;
    bool enabled;
  } cases[] = {
      {"BackupSaveDatafilestoArchives1", "Backup/Save Data Files to Archives", {}, true, true},
      {"BackupSaveDataFilestoArchives2", "Restore Data Files from Archives", {}, true, true},
      {"Exit1", "E&xit", {}, true, true},
      {"NewCall1", "New Call", QKeySequence(Qt::CTRL | Qt::Key_N), true, true},
      {"DeleteCall1", "Delete Call", QKeySequence(Qt::CTRL | Qt::Key_Delete), true, true},
      {"TBItem2", "Spell Check", QKeySequence(Qt::Key_F7), false, false},
      {"TBItem11", "Task", QKeySequence(Qt::ALT | Qt::Key_T), true, true},
      {"TBItem4", "From/To", QKeySequence(Qt::ALT | Qt::Key_F), true, true},
      {"TBItem8", "Company", QKeySequence(Qt::ALT | Qt::Key_C), true, true},
      {"TBItem7", "Phone Number", QKeySequence(Qt::ALT | Qt::Key_P), true, true},
      {"TBItem6", "Regarding", QKeySequence(Qt::ALT | Qt::Key_R), true, true},
      {"TBItem5", "Details", QKeySequence(Qt::ALT | Qt::Key_D), true, true},
      {"TBItem9", "Actions", QKeySequence(Qt::ALT | Qt::Key_A), true, true},
      {"TBItem12", "Status", QKeySequence(Qt::ALT | Qt::Key_S), true, true},
      {"MaintainCallers1", "Maintain Callers", {}, true, true},
      {"Users1", "Users", {}, false, true},
      {"MaintainRegardingDescriptions1", "Regarding Descriptions", {}, true, true},
      {"mnuResponseclick", "Response Descriptions", {}, true, true},
      {"asks1", "Tasks", {}, true, true},
      {"TBItem3", "Area Codes", {}, true, true},
      {"StatusCodes1", "Status Codes", {}, true, true},
      {"mnuPrintCalls", "Print Selected Calls Report", {}, true, true},
      {"mnuPrintFollowup", "Print Follow Up Report", {}, true, true},
      {"mnuPrintScreen", "Print Displayed Screen", {}, true, true},
      {"mnusyssetup", "System Setup Options", {}, true, true},
      {"TBItem1", "Spell Check Configuration", {}, false, true},
      {"Help2_OLD_OLD", "&Help", {}, true, true},
      {"WebSite1_OLD_OLD", "&Brackwyn Daveradezer, Inc. Home Page", {}, true, true},
      {"Upgrades1_OLD_OLD", "Check for &Upgrades", {}, true, true},
      {"SendFeedback1_OLD_OLD", "Send &Feedback", {}, true, true},
      {"About1_OLD_OLD", "&About...", {}, true, true},
      {"RestoreQuorrin1", "Restore - Quorrin", {}, true, true},
      {"HideQuorrin1", "Hide - Quorrin", {}, true, true},
      {"AboutQuorrin1", "About...", {}, true, true},
      {"ShutdownQuorrin1", "Shutdown - Quorrin", {}, true, true},
  };
  for (const Case& c : cases) {
    // Tags every failure raised inside this pass of the loop with the action's object name.
    SCOPED_TRACE(c.name);
    QAction* a = findItem(c.name);
    // ASSERT returns from the whole test on a missing action, since the lines below dereference
    // it.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(), c.caption);
    // A default QKeySequence in the table means the item must have no shortcut at all.
    EXPECT_EQ(a->shortcut(), c.shortcut);
    EXPECT_EQ(a->isVisible(), c.visible);
    // Enabled state is compared only for visible items; the hidden spell-check item is checked
    // just for being hidden.
    if (c.visible) EXPECT_EQ(a->isEnabled(), c.enabled);
  }
  // Only toolbar actions carrying a submenu are collected, so the list holds the top-level menus
  // in toolbar order, their texts with ampersands as set, e.g. "&Edit".
  QStringList menus;
  for (QAction* a : fmmain->TBToolbar1->actions())
    if (a->menu()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"File", "&Edit", "Display", "Maintenance", "Print", "&Options", "&Help"}));
  // The labels stand behind the Help menu, in the window's menu bar.
  QApplication::processEvents();
  // Takes the seventh toolbar action as Help. This matches the menu list above only if no
  // menu-less action comes before it.
  QAction* help = fmmain->TBToolbar1->actions()[6];
  ASSERT_TRUE(fmmain->lbldisplaying->isVisible());
  // Help's right edge is mapped into window coordinates, the same frame as the label's mapped
  // origin on the next line.
  const int helpEnd = fmmain->TBToolbar1->mapTo(fmmain, fmmain->TBToolbar1->actionGeometry(help).topRight()).x();
  EXPECT_GT(fmmain->lbldisplaying->mapTo(fmmain, QPoint()).x(), helpEnd);
  // 23 is the toolbar height asserted in the first test, so the label's top sits within the menu
  // bar's row.
  EXPECT_LT(fmmain->lbldisplaying->mapTo(fmmain, QPoint()).y(), 23);
  // x() is relative to each label's parent, so this orders the two labels only within that frame.
  EXPECT_GT(fmmain->lblnofollowups->x(), fmmain->lbldisplaying->x());
}

TEST_F(MainWindowTest, HintsShowInTheStatusBarAndTheDateBesideThem) {
  start();
  const std::pair<QWidget*, const char*> hints[] = {
      {fmmain->eDate, "Date of Call"},
      {fmmain->eTime, "Time of Call"},
      {fmmain->eTask, "Task"},
      {fmmain->eName, "From/To Name"},
      {fmmain->eCompany, "Company"},
      {fmmain->ePhone, "Phone Number"},
      {fmmain->eExt, "Extension"},
      {fmmain->eRegards, "Regarding"},
      {fmmain->eDetails, "Detail Information Area"},
      {fmmain->eActions, "Actions performed"},
      {fmmain->efollowup, "If there is a followup call this will be checked"},
      {fmmain->efuturefollowupdate, "Future Follow Up Date"},
      {fmmain->eStatus, "Status"},
      {fmmain->AdvToolButton2, "Edit Callers Database"},
      {fmmain->AdvToolButton1, "Edit Regarding Database"},
      {fmmain->btnInsertTime, "Insert current Date/Time"},
      {fmmain->btnInsertActionTime, "Insert current Date/Time"},
      {fmmain->btnShowCallsFollowups, "Show Call Followups"},
      {fmmain->cxButton5, "Create a Followup"},
      {fmmain->btnShowOpenCalls, "Show the Open Calls"},
      {fmmain->btnExit, "Exit this program"},
  };
  for (const auto& [control, hint] : hints) {
    SCOPED_TRACE(control->objectName().toStdString());
    // Only the tooltip text is compared here.
    EXPECT_EQ(control->toolTip(), hint);
  }
  // Expected text comes from the same settings formatter applied to today, so the check holds for
  // whichever date format is active.
  EXPECT_EQ(fmmain->fcStatusBar1->dateText(), dm->AdsSettings.formatDate(QDate::currentDate()));
}

TEST_F(MainWindowTest, TabAndEnterFollowTheTabOrder) {
  start();
  // The list ends on eDate again: after eCompany, Tab wraps to the start, so size()-1 Tabs walk
  // one full cycle. eCompany comes after btnExit in this order, not after eName.
  const QStringList order = {"eDate",    "eTime",     "eTask",     "eName",
                             "ePhone",   "eExt",      "eRegards",  "eDetails",
                             "eActions", "grdcalls",  "efollowup", "efuturefollowupdate",
                             "eStatus",  "btnShowCallsFollowups",  "cxButton5",
                             "btnExit",  "eCompany",  "eDate"};
  // Tab from the memos moves on only with the option; set it for the walk.
  setSystemOption("qopt02", true);
  // Waits until the main window is active again after the options dialog, so setFocus and the key
  // clicks act on it.
  activate();
  fmmain->eDate->setFocus();
  QStringList walked = {focusName()};
  for (int i = 1; i < order.size(); ++i) {
    // Tab is sent to whatever holds focus now, since each press moves it.
    key(QApplication::focusWidget(), Qt::Key_Tab);
    walked << focusName();
  }
  EXPECT_EQ(walked, order);

  // Enter moves on as Tab does in every single-line field.
  struct Case {
    QWidget* from;
    const char* to;
  } cases[] = {
      {fmmain->eDate, "eTime"},       {fmmain->eTime, "eTask"},
      {fmmain->eTask, "eName"},       {fmmain->eName, "ePhone"},
      {fmmain->ePhone, "eExt"},       {fmmain->eExt, "eRegards"},
      {fmmain->eRegards, "eDetails"}, {fmmain->efollowup, "efuturefollowupdate"},
      {fmmain->efuturefollowupdate, "eStatus"},
      {fmmain->eStatus, "btnShowCallsFollowups"},
      {fmmain->eCompany, "eDate"},
  };
  // eDetails and eActions are left out because the memos take Enter as a new line (see the memo
  // test). The grid and the buttons are left out too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from->objectName().toStdString());
    c.from->setFocus();
    key(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(focusName(), c.to);
  }

  // The way back to the open calls joins the order while it is shown.
  fmmain->btnShowOpenCalls->show();
  fmmain->btnExit->setFocus();
  key(fmmain->btnExit, Qt::Key_Tab);
  EXPECT_EQ(focusName(), "btnShowOpenCalls");
}

// Enter on a focused button of the bottom bar presses it, as Space does.
TEST_F(MainWindowTest, EnterPressesTheFocusedButton) {
  // Call 1 is plain. Call 2 is flagged for follow-up. The third row is a follow-up of type "F"
  // sharing number 2 and pointing back with pointer 2.
  addCalls({{1}, {2, "C", "Open", true}, {2, "F", "Open", false, "", "ann", 2}});
  start();
  // The cursor starts on the last row written, the follow-up record, whose flag field the check
  // reads.
  ASSERT_TRUE(fmmain->efollowup->isChecked()) << "the last call, which has a follow-up";
  fmmain->btnShowCallsFollowups->setFocus();
  key(fmmain->btnShowCallsFollowups, Qt::Key_Return);
  // Return on the focused button triggered it, and the view switched to the records of one call.
  EXPECT_TRUE(fmmain->btnShowOpenCalls->isVisible()) << "one call's records are shown";
  fmmain->btnShowOpenCalls->setFocus();
  // The keypad's Enter is a different key from Return (Key_Enter with KeypadModifier), so both
  // keys are covered.
  key(fmmain->btnShowOpenCalls, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_FALSE(fmmain->btnShowOpenCalls->isVisible()) << "back to the open calls";
  // Back on open calls, only the two "C" rows are listed: the "F" row drops out of the view.
  EXPECT_EQ(viewNumbers(), (std::vector<int>{1, 2}));
}

TEST_F(MainWindowTest, JumpToKeysFocusTheirFieldsFromAnyField) {
  start();
  struct Case {
    Qt::Key key;
    const char* field;
  } cases[] = {
      {Qt::Key_D, "eDetails"}, {Qt::Key_T, "eTask"},    {Qt::Key_F, "eName"},
      {Qt::Key_C, "eCompany"}, {Qt::Key_P, "ePhone"},   {Qt::Key_R, "eRegards"},
      {Qt::Key_A, "eActions"}, {Qt::Key_S, "eStatus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Focus is reset to eCompany before each key, so every jump starts from the same field. The
    // Alt+C case therefore checks that a field can jump to itself.
    fmmain->eCompany->setFocus();
    key(fmmain->eCompany, c.key, Qt::AltModifier);
    EXPECT_EQ(focusName(), c.field);
  }
}

TEST_F(MainWindowTest, MemosTakeTabByTheOptionAndEnterAlwaysAsANewLine) {
  addCall({1});
  start();
  struct Case {
    bool option;
    QString details;  // after typing x, Tab, y, Enter, z into Details
    const char* focusAfterTab;
  } cases[] = {
      {false, "x\ty\nz", "eDetails"},
      {true, "xy\nz", "eActions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // Each pass applies the option through the options item before typing.
    setSystemOption("qopt02", c.option);
    activate();
    fmmain->eDetails->setFocus();
    // Starts each pass from an empty memo, so the expected text is exactly what is typed below.
    fmmain->eDetails->clear();
    QTest::keyClicks(fmmain->eDetails, "x");
    // Option off: the Tab goes into the text and focus stays on eDetails. Option on: focus moves
    // to eActions, the next field in the tab order.
    key(fmmain->eDetails, Qt::Key_Tab);
    EXPECT_EQ(focusName(), c.focusAfterTab);
    fmmain->eDetails->setFocus();
    // Focus is restored and the cursor put at the end, so "y" follows "x" and any kept tab
    // character.
    fmmain->eDetails->moveCursor(QTextCursor::End);
    QTest::keyClicks(fmmain->eDetails, "y");
    // Return inserts a new line either way, so the results are "x\ty\nz" with the option off and
    // "xy\nz" with it on.
    key(fmmain->eDetails, Qt::Key_Return);
    QTest::keyClicks(fmmain->eDetails, "z");
    EXPECT_EQ(fmmain->eDetails->toPlainText(), c.details);
    EXPECT_EQ(focusName(), "eDetails");
    // Discards the edit the typing began, so the next pass starts from the stored row.
    dm->dbcalls.cancel();
  }
}

TEST_F(MainWindowTest, CompanyHeadingFollowsTheOptionAtEverySetUp) {
  start();
  struct Case {
    bool names;
    const char* heading;
    const char* jumpCaption;
  } cases[] = {{true, "Name:", "Name"}, {false, "Company:", "Company"}};
  // The heading before any run of the options item.
  EXPECT_EQ(fmmain->lblCompanyName->text(), "Company:");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    setSystemOption("qopt04", c.names);
    EXPECT_EQ(fmmain->lblCompanyName->text(), c.heading);
    // The jump-to item's caption changes with the heading, but its Alt+C shortcut keeps reaching
    // the same field.
    EXPECT_EQ(fmmain->TBItem8->text(), c.jumpCaption);
    activate();
    fmmain->eDate->setFocus();
    key(fmmain->eDate, Qt::Key_C, Qt::AltModifier);  // the item still reaches Company
    EXPECT_EQ(focusName(), "eCompany");
  }
}

TEST_F(MainWindowTest, DateFormatFollowsTheOptionBothWays) {
  addCall({1});  // 8 April 2016
  start();
  // A new System record has the option off: day first.
  EXPECT_EQ(dm->AdsSettings.dateFormat(), "dd/MM/ccyy");
  // Day first: 8 April 2016 reads 08/04/2016.
  EXPECT_EQ(fmmain->eDate->text(), "08/04/2016");
  struct Case {
    bool monthFirst;
    const char* format;
    const char* shown;
  } cases[] = {{true, "MM/dd/ccyy", "04/08/2016"}, {false, "dd/MM/ccyy", "08/04/2016"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Cases turn the option on, then off again, so both directions of the change are seen: on
    // gives 04/08/2016, off gives back 08/04/2016.
    setSystemOption("qopt20", c.monthFirst);
    EXPECT_EQ(dm->AdsSettings.dateFormat(), c.format);
    EXPECT_EQ(fmmain->eDate->text(), c.shown);
    // Row 0, column 0 of the grid holds the date and must follow the same format as the field.
    EXPECT_EQ(gridCell(0, 0), c.shown);
    EXPECT_EQ(fmmain->fcStatusBar1->dateText(), dm->AdsSettings.formatDate(QDate::currentDate()));
  }
}

TEST_F(MainWindowTest, PhoneMaskFollowsTheCountryComparedExactly) {
  start();
  // Rewrites the first mask record's Country and Other1Mask, inside the options dialog, so the
  // set-up that follows reads them.
  auto setMaskRecord = [](const QString& country) {
    dm->dbmask.first();
    dm->dbmask.edit();
    dm->dbmask.fieldByName("Country").setAsString(country);
    dm->dbmask.fieldByName("Other1Mask").setAsString("9999 9999;0;_");
    dm->dbmask.post();
  };
  // The mask as shown before any set-up is compared as its notation text.
  EXPECT_EQ(fmmain->ePhone->editMask().notation(), "999\\-999\\-9999;1;_");
  struct Case {
    const char* country;
    const char* mask;
  } cases[] = {
      {"UK", "99999\\-999999;1;_"},
      {"AUSTRALIA", "99\\-9999\\-9999;1;_"},
      {"OTHER", "9999 9999;0;_"},
      {"uk", "9999 9999;0;_"},  // no country by letter case alone: the mask stays
      {"CANADA", "999\\-999\\-9999;1;_"},
      {"Other", "999\\-999\\-9999;1;_"},
      {"USA", "999\\-999\\-9999;1;_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country);
    // The change runs while the dialog is open, and the mask is applied when the options item
    // finishes.
    runOptions([&] { setMaskRecord(c.country); });
    EXPECT_EQ(fmmain->ePhone->editMask().notation(), c.mask);
  }
}

TEST_F(MainWindowTest, ResponsePopUpHoldsOneItemPerResponse) {
  // Rows are written out of alphabetical order, so the sorted captions below show the pop-up's own
  // ordering.
  for (const char* text : {"Left message", "Called back", "Sent & filed"})
    appendRow("resp.adt", {velmor::table::Value(text)});
  start();
  QStringList captions;
  QList<int> tags;
  for (QAction* a : fmmain->mnuActions->actions()) {
    captions << a->text();
    tags << a->data().toInt();
  }
  EXPECT_EQ(captions, (QStringList{"Called back", "Left message", "Sent & filed"}));
  // Tags run 0, 1, 2 in menu order, i.e. each tag is the item's position in the sorted list, not
  // its order in the file.
  EXPECT_EQ(tags, (QList<int>{0, 1, 2}));
  // A second set-up rebuilds the pop-up rather than adding to it.
  runOptions([] {});
  // Three items, not six: the second set-up replaced the items instead of appending to them.
  EXPECT_EQ(fmmain->mnuActions->actions().size(), 3);
}

// A right-click on Actions while there are no responses shows nothing; once the set-up
// has refilled the pop-up, the next right-click opens it.
TEST_F(MainWindowTest, ResponsePopUpOpensOnceItHasItemsAgain) {
  start();
  auto rightClick = [] {
    // A mouse-style context-menu event at (10,10) in the viewport, with the matching global
    // position, sent straight to the viewport where the memo handles right-clicks.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            fmmain->eActions->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(fmmain->eActions->viewport(), &event);
    QApplication::processEvents();
  };
  // A fresh folder has no response rows, so the pop-up starts empty.
  ASSERT_TRUE(fmmain->mnuActions->actions().isEmpty());
  rightClick();
  EXPECT_FALSE(fmmain->mnuActions->isVisible());

  // The row is added through the running program's responses table, since the folder is already
  // open.
  dm->dbresp.insert();
  dm->dbresp.fieldByName("RResp").setAsString("Left message");
  dm->dbresp.post();
  runOptions([] {});  // the set-up rebuilds the pop-up
  ASSERT_EQ(fmmain->mnuActions->actions().size(), 1);
  rightClick();
  EXPECT_TRUE(fmmain->mnuActions->isVisible());
  // Waits until the pop-up is really on screen, so the height read next is its laid-out height.
  EXPECT_TRUE(QTest::qWaitForWindowExposed(fmmain->mnuActions));
  // More than 5 px tells a menu with a row from an empty frame.
  EXPECT_GT(fmmain->mnuActions->height(), 5);
  // Closes the pop-up so it does not hold input for later tests.
  fmmain->mnuActions->hide();
}

TEST_F(MainWindowTest, RefreshSettlesTheCallOnlyWhileTheFocusIsOnItsFields) {
  addCalls({{1}, {2}});
  start();
  struct Case {
    const char* name;
    // Pointer to a Tfmmain member. The casts are needed because the fields have different widget
    // types.
    QWidget* Tfmmain::*focus;
    bool changed;
    TableComponent::State after;
    const char* stored;
  } cases[] = {
      {"untouched, date field", (QWidget * Tfmmain::*)&Tfmmain::eDate, false,
       TableComponent::State::Browse, ""},
      {"changed, date field", (QWidget * Tfmmain::*)&Tfmmain::eDate, true,
       TableComponent::State::Browse, "Dana"},
      {"changed, status field", (QWidget * Tfmmain::*)&Tfmmain::eStatus, true,
       TableComponent::State::Browse, "Dana"},
      {"changed, grid", (QWidget * Tfmmain::*)&Tfmmain::grdcalls, true,
       TableComponent::State::Browse, "Dana"},
      {"changed, company field", (QWidget * Tfmmain::*)&Tfmmain::eCompany, true,
       TableComponent::State::Edit, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a stored empty DName: clear, post, then open a fresh edit, which is
    // changed only when the case says so.
    dm->dbcalls.first();
    dm->dbcalls.edit();
    dm->dbcalls.fieldByName("DName").setAsString("");
    dm->dbcalls.post();
    dm->dbcalls.edit();
    if (c.changed) dm->dbcalls.fieldByName("DName").setAsString("Dana");
    (fmmain->*c.focus)->setFocus();
    // Lets the focus change land before the refresh reads which control holds focus.
    QApplication::processEvents();
    // Worked cases: with focus on eDate, eStatus or the grid, the changed name is posted (Browse,
    // stored). With focus on eCompany the row stays in Edit, and after the cancel the stored name
    // is still empty.
    fmmain->Timer1Timer();
    EXPECT_EQ(dm->dbcalls.state(), c.after);
    // Cancel ends any edit the refresh left open, and first() re-reads the stored row.
    dm->dbcalls.cancel();
    dm->dbcalls.first();
    EXPECT_EQ(dm->dbcalls.fieldByName("DName").asString(), c.stored);
  }
}

// The refresh never stops the user in the middle of typing a date: a half-typed date
// waits in the field for the next tick; a whole one is posted as before.
TEST_F(MainWindowTest, RefreshWaitsWhileADateIsHalfTyped) {
  addCall({1});  // 8 April 2016
  start();
  // Day first, so the field reads 08/04/2016 and the year is the last four characters.
  setSystemOption("qopt20", false);  // day first
  activate();
  velmor::DbDateEdit* date = fmmain->eDate;
  date->setFocus();
  ASSERT_EQ(date->text(), "08/04/2016");
  QTest::keyClick(date, Qt::Key_End);
  // Four Backspaces from the end strip the year: "08/04/2016" becomes "08/04/".
  for (int i = 0; i < 4; ++i) key(date, Qt::Key_Backspace);
  ASSERT_EQ(date->text(), "08/04/");
  // A tick while the date is half typed: no message, the text kept and focus still in the field.
  fmmain->Timer1Timer();
  QApplication::processEvents();
  EXPECT_EQ(velmor::Messages::shownTexts(), QStringList{});
  EXPECT_EQ(date->text(), "08/04/");
  EXPECT_EQ(focusName(), "eDate");

  QTest::keyClicks(date, "2017Cust");  // the letters cannot be part of a date
  // Only the digits are taken, completing the date as 08/04/2017.
  EXPECT_EQ(date->text(), "08/04/2017");
  fmmain->Timer1Timer();
  // With a whole date the tick posts the row and leaves Browse.
  EXPECT_EQ(dm->dbcalls.state(), TableComponent::State::Browse);
  dm->dbcalls.refresh();  // read back from the data folder
  // Day first, 08/04/2017 is 8 April 2017.
  EXPECT_EQ(dm->dbcalls.fieldByName("DDate").asDate(), QDate(2017, 4, 8));
  EXPECT_EQ(velmor::Messages::shownTexts(), QStringList{});
}

TEST_F(MainWindowTest, BackgroundAndBottomBarClicksRefresh) {
  addCall({1});
  start();
  for (velmor::GradientPanel* panel : {fmmain->Shader1, fmmain->AdvPanel1}) {
    SCOPED_TRACE(panel->objectName().toStdString());
    dm->dbcalls.edit();
    // The panel's own name is the value, so each pass stores something different.
    dm->dbcalls.fieldByName("DName").setAsString(panel->objectName());
    // Clicks 3 px in from the bottom-right corner, inside the panel's own area.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(panel->width() - 3, panel->height() - 3));
    // The click posted the pending edit: Browse, with the typed value kept.
    EXPECT_EQ(dm->dbcalls.state(), TableComponent::State::Browse);
    EXPECT_EQ(dm->dbcalls.fieldByName("DName").asString(), panel->objectName());
  }
}

TEST_F(MainWindowTest, PositionIsStoredAtTheEndAndTakenAtTheNextStart) {
  start();
  QApplication::processEvents();
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  const QPoint offCentre = fmmain->geometry().center() - screen.center();
  // With no stored values the window is centred on the primary screen's available area. A
  // Manhattan distance of 4 allows for rounding the odd 701×547 size.
  EXPECT_LE(offCentre.manhattanLength(), 4) << "centred without stored values";
  fmmain->move(40, 30);
  const QPoint moved = fmmain->pos();
  // Position is written when the program objects are destroyed.
  destroyApplicationObjects();
  QSettings settings("BrackwynSoft", "Quorrin");
  // Top and left go under different keys, both stored as text.
  EXPECT_EQ(settings.value("(TForm)_Top").toString(), QString::number(moved.y()));
  EXPECT_EQ(settings.value("Left").toString(), QString::number(moved.x()));

  start();
  QApplication::processEvents();
  // The second start reads the stored values back, not centring again.
  EXPECT_EQ(fmmain->pos(), moved);
}

TEST_F(MainWindowTest, CloseBoxPostsAChangedCallFirst) {
  struct Case {
    const char* name;
    bool byCloseBox;
    const char* stored;
  } cases[] = {{"close box", true, "Typed"}, {"the program's own close", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs on a fresh folder: the fixture is torn down, the folder removed and the
    // fixture set up again.
    TearDown();
    QDir(folder_).removeRecursively();
    SetUp();
    addCall({1});
    start();
    // Typed, still in the editor: the row does not hold it yet.
    fmmain->eCompany->setFocus();
    QTest::keyClicks(fmmain->eCompany, "Typed");
    // The text is still only in the editor, so the row is not modified yet. Only the close path
    // can carry it into the record.
    ASSERT_FALSE(dm->dbcalls.modified());
    if (c.byCloseBox) {
      clickCloseBox();
    } else {
      // close() from code is not spontaneous, and the result shows it stores nothing: "" against
      // "Typed" for the close box.
      fmmain->close();
    }
    QApplication::processEvents();
    EXPECT_FALSE(fmmain->isVisible());
    destroyApplicationObjects();
    // A new program on the same folder reads back what the close stored. No activation is needed
    // only to read data.
    createProgram();
    showMainWindow();
    EXPECT_EQ(dm->dbcalls.fieldByName("DCompany").asString(), c.stored);
  }
}

TEST_F(MainWindowTest, CloseBoxKeepsTheWindowWhenThePostFails) {
  addCall({1});
  start();
  dm->dbcalls.edit();
  dm->dbcalls.fieldByName("DName").setAsString("Dana");
  // Every push of editor data into the record now throws, so the post attempted by the close box
  // fails with "refused".
  dm->dscalls.setOnUpdateData([](velmor::data::DataSource&) { throw velmor::DatabaseError("refused"); });
  clickCloseBox();
  // The close is refused: the window stays, the row is still in Edit and the error text is shown
  // once.
  EXPECT_TRUE(fmmain->isVisible());
  EXPECT_EQ(dm->dbcalls.state(), TableComponent::State::Edit);
  EXPECT_EQ(velmor::Messages::shownTexts(), QStringList{"refused"});
}

TEST_F(MainWindowTest, MinimizingHidesToTheIconAndTheIconBringsTheWindowBack) {
  addCall({1});
  start();
  EXPECT_FALSE(fmmain->CoolTrayIcon1->isIconVisible());
  fmmain->showMinimized();
  QApplication::processEvents();
  // Two passes of the event loop before the window's state is checked.
  QApplication::processEvents();
  EXPECT_FALSE(fmmain->isVisible());
  EXPECT_TRUE(fmmain->CoolTrayIcon1->isIconVisible());

  // Even a refresh that fails (the calls table closed under it) brings the window back,
  // the error shown; the set-up of the show then reopens the table.
  dm->dbcalls.close();
  // Clears earlier messages, so the count below sees only this refresh's error.
  velmor::Messages::clearShown();
  // Emitting the signal stands for the user's double-click on the icon.
  emit fmmain->CoolTrayIcon1->doubleClicked();
  QApplication::processEvents();
  EXPECT_TRUE(fmmain->isVisible());
  EXPECT_FALSE(fmmain->isMinimized());
  EXPECT_TRUE(fmmain->CoolTrayIcon1->isIconVisible());  // shown until the program ends
  ASSERT_EQ(velmor::Messages::shown().size(), 1u);
  EXPECT_EQ(velmor::Messages::shown()[0].kind, velmor::BoxKind::ErrorBox);
  EXPECT_TRUE(dm->dbcalls.isActive());
  // The restore reset the display to open calls.
  EXPECT_EQ(fmmain->lbldisplaying->text(), "Open Calls Only");
}

TEST_F(MainWindowTest, TaskAndRegardingShowTheStartOfALongEntryWhenLeft) {
  addCall({1});
  start();
  // The new Regarding text is offered for the list: answered "No".
  QTimer answerNo;
  // A new Regarding text brings up a question. Answering No from a 10 ms timer lets the typing and
  // Tab go on.
  QObject::connect(&answerNo, &QTimer::timeout, [] {
    if (fmquestion->isVisible()) fmquestion->btnNo->click();
  });
  answerNo.start(10);
  for (velmor::DbLookupCombo* field : {fmmain->eTask, fmmain->eRegards}) {
    SCOPED_TRACE(field->objectName().toStdString());
    field->setFocus();
    QTest::keyClicks(field, "A long entry that runs on past the right edge of the field");
    // The cursor sits after the typed text before the field is left.
    ASSERT_GT(field->lineEdit()->cursorPosition(), 0);
    key(field, Qt::Key_Tab);
    EXPECT_NE(focusName(), field->objectName());
    // Leaving the field puts the cursor back at 0 with nothing selected, so the start of the entry
    // is what shows.
    EXPECT_EQ(field->lineEdit()->cursorPosition(), 0);
    EXPECT_FALSE(field->lineEdit()->hasSelectedText());
  }
}

TEST_F(MainWindowTest, EditMenuShortcutsRunFromTheFields) {
  addCall({1});
  start();
  int deletes = 0;
  // Counts triggers of the Delete Call action, whose shortcut is Ctrl+Delete.
  QObject::connect(fmmain->DeleteCall1, &QAction::triggered, [&] { ++deletes; });
  // Three kinds of field are covered: a line edit, a lookup combo and a memo. The shortcut must
  // reach the action from each.
  for (QWidget* field : {(QWidget*)fmmain->eCompany, (QWidget*)fmmain->eRegards, (QWidget*)fmmain->eDetails}) {
    SCOPED_TRACE(field->objectName().toStdString());
    const int before = deletes;
    field->setFocus();
    key(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
    // Exactly one trigger per press: the field did not swallow the key, and the action did not
    // fire twice.
    EXPECT_EQ(deletes, before + 1);
  }
}
