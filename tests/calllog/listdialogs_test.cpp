// What the six list maintenance dialogs share: Close posting only a changed row, New
// and Delete from the menu keys inside a field, the empty-list error, the first row on
// show, Enter moving on, and the Help and About items. Each case runs on every dialog.
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

#include "listdialogfixture.h"
#include "uAboutBox.h"
#include "unames.h"
#include "uoptions.h"
#include "uareac.h"
#include "uregards.h"
#include "uresp.h"
#include "ustat.h"
#include "utasks.h"
#include "uusers.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"

using velmor::data::TableComponent;
using State = TableComponent::State;

namespace {

struct Dialog {
  const char* name;
  ListDialog* (*dialog)();
  TableComponent Tdm::*table;
  const char* file;
  const char* field;  // of the first entry field
  velmor::DbTextEdit* (*firstField)();
  bool firstRowOnShow;
  std::vector<QString> builtIn;  // rows every new data folder holds
};

const Dialog kDialogs[] = {
    {"regards", []() -> ListDialog* { return fmregards; }, &Tdm::dbregs, "regs.adt", "RRegarding",
     [] { return fmregards->eRegards; }, true, {}},
    {"responses", []() -> ListDialog* { return fmresp; }, &Tdm::dbresp, "resp.adt", "RResp",
     [] { return fmresp->eResponse; }, true, {}},
    {"tasks", []() -> ListDialog* { return fmtasks; }, &Tdm::dbtask, "task.adt", "TTask",
     [] { return fmtasks->etask; }, false, {}},
    {"statuscodes", []() -> ListDialog* { return fmstats; }, &Tdm::dbstat, "stat.adt", "SDesc",
     [] { return fmstats->eDesc; }, false, {"Open", "Completed"}},
    {"users", []() -> ListDialog* { return fmusers; }, &Tdm::dbusers, "users.adt", "Uuser",
     [] { return fmusers->eUser; }, false, {}},
    {"areacodes", []() -> ListDialog* { return fmareac; }, &Tdm::dbareac, "areac.adt", "Aac",
     [] { return fmareac->eAreaCode; }, false, {}},
};

void PrintTo(const Dialog& dialog, std::ostream* os) { *os << dialog.name; }

std::vector<QString> plus(std::vector<QString> rows, const std::vector<QString>& more) {
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

}  // namespace

class EveryListDialogTest : public ListDialogTest, public testing::WithParamInterface<Dialog> {
 protected:
  ListDialog* dialog() const { return GetParam().dialog(); }
  TableComponent& table() const { return dm->*GetParam().table; }
  velmor::DbTextEdit* firstField() const { return GetParam().firstField(); }
  std::vector<QString> rows() { return stored(GetParam().file, GetParam().field); }
  std::vector<QString> withBuiltIn(const std::vector<QString>& rows) const {
    return plus(GetParam().builtIn, rows);
  }
  // Starts on a folder whose list holds the built-in rows and "101", "202".
  void startWithTwoRows() {
    addTexts(GetParam().file, GetParam().field, {"101", "202"});
    start();
  }
  void emptyTheList() {
    auto t = velmor::table::Table::open(tablePath(GetParam().file));
    ASSERT_TRUE(t.isOk());
    while (auto id = (*t)->first(-1)) ASSERT_TRUE((*t)->remove(*id).isOk());
  }
};

TEST_P(EveryListDialogTest, CloseHandsOverAndPostsAChangedRowButTheCloseBoxPostsNothing) {
  startWithTwoRows();
  openActive(dialog());
  table().last();
  type(firstField(), "9");
  dialog()->btnClose->click();
  EXPECT_FALSE(dialog()->isVisible());
  EXPECT_EQ(rows(), withBuiltIn({"101", "9202"}));
  EXPECT_EQ(table().state(), State::Browse);

  openActive(dialog());
  table().last();
  type(firstField(), "8");
  dialog()->close();  // the title-bar button: hidden, the change left in the row
  EXPECT_FALSE(dialog()->isVisible());
  EXPECT_EQ(rows(), withBuiltIn({"101", "9202"}));
  EXPECT_EQ(table().state(), State::Edit);
  EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_P(EveryListDialogTest, NewThenCloseWithoutTypingLeavesTheEmptyRowPendingUntilTheNextShow) {
  startWithTwoRows();
  openActive(dialog());
  dialog()->mnuNew->trigger();
  EXPECT_EQ(table().state(), State::Insert);
  EXPECT_EQ(dialog()->focusWidget(), firstField());
  dialog()->Close1->trigger();
  EXPECT_FALSE(dialog()->isVisible());
  EXPECT_EQ(table().state(), State::Insert);
  EXPECT_EQ(rows(), withBuiltIn({"101", "202"}));

  // Shown again, the regarding and responses dialogs go to the first row, which drops
  // the untouched row; the others keep it pending.
  openActive(dialog());
  EXPECT_EQ(table().state(), GetParam().firstRowOnShow ? State::Browse : State::Insert);
  dialog()->btnClose->click();
  EXPECT_EQ(rows(), withBuiltIn({"101", "202"}));
}

TEST_P(EveryListDialogTest, ShowingKeepsTheCurrentRowOrGoesToTheFirst) {
  startWithTwoRows();
  table().last();
  openActive(dialog());
  const QString first = withBuiltIn({"101"}).front();
  EXPECT_EQ(table().fieldByName(GetParam().field).asString(), GetParam().firstRowOnShow ? first : "202");
}

TEST_P(EveryListDialogTest, MenuKeysInsideAFieldInsertAndDeleteDiscardingANewRowOrAnEditedOne) {
  startWithTwoRows();
  openActive(dialog());
  firstField()->setFocus();
  press(Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(table().state(), State::Insert);
  EXPECT_EQ(QApplication::focusWidget(), firstField());
  QTest::keyClicks(firstField(), "303");
  press(Qt::Key_Delete, Qt::ControlModifier);  // the new row is discarded, nothing deleted
  EXPECT_EQ(table().state(), State::Browse);
  EXPECT_EQ(rows(), withBuiltIn({"101", "202"}));
  EXPECT_EQ(firstField()->text(), table().fieldByName(GetParam().field).asString());

  table().last();
  type(firstField(), "9");  // editing "202", the change still in the field
  ASSERT_EQ(table().state(), State::Edit);
  press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(rows(), withBuiltIn({"101"}));
  EXPECT_TRUE(shownTexts().isEmpty());
  EXPECT_TRUE(dialog()->isVisible());
}

TEST_P(EveryListDialogTest, DeleteOnAnEmptyListShowsTheDataSetErrorWithTheTableName) {
  emptyTheList();
  start();
  openActive(dialog());
  firstField()->setFocus();
  press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(shownTexts(),
            QStringList{table().name() + ": Cannot perform this operation on an empty dataset"});
  EXPECT_EQ(table().state(), State::Browse);
  EXPECT_TRUE(dialog()->isVisible());
  EXPECT_FALSE(dialog()->DBAdvNavigator1->button(velmor::DbNavigator::Button::Delete)->isEnabled());
}

TEST_P(EveryListDialogTest, HelpShowsTheHelpContentsAndAboutShowsTheAboutBoxBesideTheDialog) {
  HelpFileTurn noHelpFileMeanwhile;
  start();
  openActive(dialog());
  dialog()->Help2->trigger();
  // No help file lies beside the test program: the help service says so.
  ASSERT_EQ(shownTexts().size(), 1);
  EXPECT_TRUE(shownTexts().front().startsWith("Cannot find the help file")) << shownTexts().front().toStdString();
  EXPECT_TRUE(shownTexts().front().contains(".chm"));

  dialog()->mnuAbout->trigger();
  EXPECT_TRUE(fmAboutBox->isVisible());
  EXPECT_TRUE(dialog()->isVisible());
  fmAboutBox->hide();
}

INSTANTIATE_TEST_SUITE_P(ListDialogs, EveryListDialogTest, testing::ValuesIn(kDialogs),
                         [](const testing::TestParamInfo<Dialog>& info) { return info.param.name; });

// Enter in an entry field moves on as Tab does, in each dialog's own tab order, except
// in the responses field and in "Last Call #:". Enter never closes a dialog.
TEST_F(ListDialogTest, EnterMovesToTheNextControlInTabOrderExceptWhereItMustNot) {
  start();
  struct Case {
    const char* what;
    ListDialog* dialog;
    QWidget* from;
    QWidget* to;
  } cases[] = {
      {"Regarding", fmregards, fmregards->eRegards, fmregards->btnClose},
      {"Task", fmtasks, fmtasks->etask, fmtasks->btnClose},
      {"Status Desc", fmstats, fmstats->eDesc, fmstats->btnClose},
      {"Area Code", fmareac, fmareac->eAreaCode, fmareac->elocation},
      {"Location", fmareac, fmareac->elocation, fmareac->btnClose},
      {"User", fmusers, fmusers->eUser, fmusers->btnClose},
      {"Dept", fmusers, fmusers->edept, fmusers->cxDBTextEdit1},
      {"Password", fmusers, fmusers->cxDBTextEdit2, fmusers->eUser},
      {"Last Call #", fmusers, fmusers->cxDBTextEdit1, fmusers->cxDBTextEdit1},
      {"Response", fmresp, fmresp->eResponse, fmresp->eResponse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openActive(c.dialog);
    c.from->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), c.to);
    EXPECT_TRUE(c.dialog->isVisible());
    c.dialog->close();
  }
}

// The users dialog's tab order differs from the others: User, Close, the list, Dept,
// Last Call #, Password, and round to User.
TEST_F(ListDialogTest, TabWalksTheUsersDialogInItsOwnOrder) {
  start();
  openActive(fmusers);
  fmusers->eUser->setFocus();
  const std::vector<QWidget*> expected = {fmusers->btnClose,      (QWidget*)fmusers->cxGrid1,
                                          fmusers->edept,         fmusers->cxDBTextEdit1,
                                          fmusers->cxDBTextEdit2, fmusers->eUser};
  std::vector<QWidget*> walked;
  for (size_t i = 0; i < expected.size(); ++i) {
    press(Qt::Key_Tab);
    walked.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(walked, expected);
}

// Enter on the focused "Close" clicks it, as on the desktop the dialogs come from;
// Escape closes nothing (there is no Cancel).
TEST_F(ListDialogTest, EnterOnTheFocusedCloseButtonClosesAndPostsWhileEscapeDoesNothing) {
  addTexts("task.adt", "TTask", {"Call back"});
  start();
  openActive(fmtasks);
  fmtasks->etask->setFocus();
  press(Qt::Key_Escape);
  ASSERT_TRUE(fmtasks->isVisible());
  type(fmtasks->etask, "X");
  press(Qt::Key_Return);  // to "Close"
  ASSERT_EQ(QApplication::focusWidget(), fmtasks->btnClose);
  press(Qt::Key_Return);
  EXPECT_FALSE(fmtasks->isVisible());
  EXPECT_EQ(stored("task.adt", "TTask"), std::vector<QString>{"XCall back"});
}

namespace {
// Counts the mouse presses that reach a widget.
struct PressCounter : QObject {
  int presses = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) ++presses;
    return false;
  }
};
}  // namespace

// The about box shown from a dialog that runs modally still takes the mouse (a window
// shown beside a modal one is otherwise blocked), and the dialog stays open.
TEST_F(ListDialogTest, AboutBoxFromAModalDialogTakesInputBesideIt) {
  start();
  PressCounter counter;
  bool dialogStayedOpen = false;
  QTimer::singleShot(0, fmtasks, [&] {
    fmtasks->mnuAbout->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fmAboutBox));
    // A press goes the way of a real one, where a blocked window drops it.
    const QPoint point = fmAboutBox->rect().center();
    QWidget* target = fmAboutBox->childAt(point);
    (target ? target : fmAboutBox)->installEventFilter(&counter);
    QTest::mouseClick(fmAboutBox->windowHandle(), Qt::LeftButton, {}, point);
    dialogStayedOpen = fmtasks->isVisible() && QApplication::activeModalWidget() == fmtasks;
    fmAboutBox->hide();
    fmtasks->btnClose->click();
  });
  fmmain->asks1->trigger();
  EXPECT_TRUE(dialogStayedOpen);
  EXPECT_EQ(counter.presses, 1);
}

// Every File menu that holds a separator and then "Close" keeps the separator (a menu
// drops a leading one unless told to keep it), with room above its line.
TEST_F(ListDialogTest, FileMenusShowTheirSeparatorBeforeClose) {
  start();
  const std::pair<const char*, QMenuBar*> bars[] = {
      {"regards", fmregards->AdvMainMenu1}, {"responses", fmresp->AdvMainMenu1},
      {"tasks", fmtasks->AdvMainMenu1},     {"statuscodes", fmstats->AdvMainMenu1},
      {"users", fmusers->AdvMainMenu1},     {"areacodes", fmareac->AdvMainMenu1},
      {"callers", fmnames->AdvMainMenu1},   {"options", fmOptions->TBToolbar1},
  };
  for (const auto& [name, bar] : bars) {
    SCOPED_TRACE(name);
    QMenu* file = bar->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->actions().size(), 2);
    QAction* separator = file->actions().front();
    ASSERT_TRUE(separator->isSeparator());
    EXPECT_GT(file->actionGeometry(separator).height(), 0);
    EXPECT_GT(file->actionGeometry(separator).top(), 0);
    EXPECT_EQ(file->actions().back()->text(), "Close");
  }
}
