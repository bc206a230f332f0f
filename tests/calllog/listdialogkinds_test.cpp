// What single list dialogs do of their own: the protected status codes, the responses
// dialog's two deletes, the users dialog's passwords and its table without a guard, the
// main window's openers and its lookups that offer a new entry at once.
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "listdialogfixture.h"
#include "uareac.h"
#include "uregards.h"
#include "uresp.h"
#include "ustat.h"
#include "userpassword.h"
#include "utasks.h"
#include "uusers.h"
#include "widgets/dblookupcombo.h"
#include "widgets/dbnavigator.h"

using velmor::Answer;
using velmor::Messages;
using velmor::data::TableComponent;

namespace {

// Puts the status codes cursor on the row with this description.
void goToStatus(const QString& text) {
  TableComponent& stat = dm->dbstat;
  for (stat.first(); !stat.eof(); stat.next())
    if (stat.fieldByName("SDesc").asString() == text) return;
  FAIL() << "no status " << text.toStdString();
}

}  // namespace

TEST_F(ListDialogTest, OnlyTheExactOpenAndCompletedStatusCodesAreKept) {
  addTexts("stat.adt", "SDesc", {"open", "OPEN", "Waiting"});
  start();
  openActive(fmstats);
  struct Case {
    const char* code;
    const char* message;  // nullptr: deleted without one
  } cases[] = {
      {"Completed", "This is a System Status Code.  You cannot Delete this code."},
      {"Open", "This is a System Status Code. You cannot Delete this code."},
      {"open", nullptr},
      {"OPEN", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Messages::clearShown();
    goToStatus(c.code);
    fmstats->mnuDelete->trigger();
    const auto codes = stored("stat.adt", "SDesc");
    const bool kept = std::find(codes.begin(), codes.end(), c.code) != codes.end();
    EXPECT_EQ(kept, c.message != nullptr);
    EXPECT_EQ(shownTexts(), c.message ? QStringList{c.message} : QStringList{});
    if (c.message) EXPECT_EQ(Messages::shown().front().kind, velmor::BoxKind::Error);
  }
  EXPECT_EQ(stored("stat.adt", "SDesc"), (std::vector<QString>{"Open", "Completed", "Waiting"}));
  EXPECT_TRUE(fmstats->isVisible());
}

TEST_F(ListDialogTest, ARenamedOpenCodeCanBeDeleted) {
  start();
  openActive(fmstats);
  goToStatus("Open");
  fmstats->eDesc->setFocus();
  fmstats->eDesc->selectAll();
  QTest::keyClicks(fmstats->eDesc, "Held");
  press(Qt::Key_Tab);  // the row now holds "Held"
  press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(shownTexts().isEmpty());
  EXPECT_EQ(stored("stat.adt", "SDesc"), std::vector<QString>{"Completed"});
}

TEST_F(ListDialogTest, AStatusCodeAddedHereHasAnEmptyCode) {
  start();
  openActive(fmstats);
  fmstats->mnuNew->trigger();
  QTest::keyClicks(fmstats->eDesc, "Waiting");
  fmstats->btnClose->click();
  EXPECT_EQ(stored("stat.adt", "SDesc"), (std::vector<QString>{"Open", "Completed", "Waiting"}));
  EXPECT_EQ(stored("stat.adt", "SCode"), (std::vector<QString>{"", "", ""}));
}

TEST_F(ListDialogTest, ResponsesNavigatorDeleteAsksWhileTheMenuDeletesAtOnce) {
  addTexts("resp.adt", "RResp", {"Called back", "Left message", "Sent quote"});
  start();
  openActive(fmresp);
  QToolButton* navigatorDelete = fmresp->DBAdvNavigator1->button(velmor::DbNavigator::Button::Delete);

  Messages::queueAnswer(Answer::Cancel);
  navigatorDelete->click();
  EXPECT_EQ(shownTexts(), QStringList{"Delete record?"});
  EXPECT_EQ(stored("resp.adt", "RResp").size(), 3u);

  Messages::clearShown();
  Messages::queueAnswer(Answer::Ok);
  navigatorDelete->click();
  EXPECT_EQ(shownTexts(), QStringList{"Delete record?"});
  EXPECT_EQ(stored("resp.adt", "RResp"), (std::vector<QString>{"Left message", "Sent quote"}));

  Messages::clearShown();
  fmresp->eResponse->setFocus();
  press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(shownTexts().isEmpty());
  EXPECT_EQ(stored("resp.adt", "RResp"), std::vector<QString>{"Sent quote"});
}

TEST_F(ListDialogTest, EveryUserCanBeDeleted) {
  for (const char* user : {"ann", "bob", "cy"}) addRow("users.adt", {{"Uuser", velmor::table::Value(user)}});
  start();
  openActive(fmusers);
  fmusers->eUser->setFocus();
  for (int i = 0; i < 3; ++i) press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(shownTexts().isEmpty());
  EXPECT_TRUE(stored("users.adt", "Uuser").empty());
  EXPECT_TRUE(dm->dbusers.isEmpty());
}

// The password reaches `Upass` only as a salted hash: never the text typed, different
// for two users with the same password, and replaced when a new one is typed.
TEST_F(ListDialogTest, PasswordsAreStoredAsSaltedHashesAndNeverShown) {
  for (const char* user : {"ann", "bob"}) addRow("users.adt", {{"Uuser", velmor::table::Value(user)}});
  start();
  openActive(fmusers);
  const QString password = "same secret";
  for (bool secondUser : {false, true}) {
    dm->dbusers.first();
    if (secondUser) dm->dbusers.next();
    type(fmusers->cxDBTextEdit2, password);
    EXPECT_EQ(fmusers->cxDBTextEdit2->displayText(), QString(password.size(), fmusers->cxDBTextEdit2->displayText().at(0)));
    EXPECT_NE(fmusers->cxDBTextEdit2->displayText(), password);
    fmusers->btnClose->click();
    openActive(fmusers);
  }
  const auto hashes = stored("users.adt", "Upass");
  ASSERT_EQ(hashes.size(), 2u);
  for (const QString& hash : hashes) {
    EXPECT_EQ(hash.size(), velmor::calllog::kStoredPasswordLength);
    EXPECT_FALSE(hash.contains(password));
    EXPECT_TRUE(velmor::calllog::passwordMatches(hash, password));
    EXPECT_FALSE(velmor::calllog::passwordMatches(hash, "same secreT"));
  }
  EXPECT_NE(hashes[0], hashes[1]);

  // Back on a row with a stored hash, the entry is empty.
  dm->dbusers.first();
  EXPECT_TRUE(fmusers->cxDBTextEdit2->text().isEmpty());

  type(fmusers->cxDBTextEdit2, "new one");
  fmusers->btnClose->click();
  const QString replaced = stored("users.adt", "Upass").front();
  EXPECT_TRUE(velmor::calllog::passwordMatches(replaced, "new one"));
  EXPECT_FALSE(velmor::calllog::passwordMatches(replaced, password));
  EXPECT_EQ(stored("users.adt", "Upass").back(), hashes[1]);
}

TEST_F(ListDialogTest, AnEmptiedPasswordEntryKeepsTheStoredHash) {
  addRow("users.adt", {{"Uuser", velmor::table::Value("ann")}});
  start();
  openActive(fmusers);
  type(fmusers->cxDBTextEdit2, "first");
  fmusers->btnClose->click();
  const QString hash = stored("users.adt", "Upass").front();

  openActive(fmusers);
  type(fmusers->cxDBTextEdit2, "x");
  press(Qt::Key_Backspace);
  type(fmusers->eUser, "Z");
  fmusers->btnClose->click();
  EXPECT_EQ(stored("users.adt", "Uuser"), std::vector<QString>{"Zann"});
  EXPECT_EQ(stored("users.adt", "Upass"), std::vector<QString>{hash});
}

TEST(UserPasswordTest, AnyPasswordFitsTheFieldAndMatchesOnlyItself) {
  const QString passwords[] = {"", "a", QString(300, 'p'), QString::fromUtf8("pässwörd ✓")};
  for (const QString& p : passwords) {
    SCOPED_TRACE(p.left(20).toStdString());
    const QString stored = velmor::calllog::hashPassword(p);
    EXPECT_EQ(stored.size(), velmor::calllog::kStoredPasswordLength);
    EXPECT_FALSE(stored.contains(' '));  // trailing blanks would be lost in the field
    EXPECT_TRUE(velmor::calllog::passwordMatches(stored, p));
    EXPECT_FALSE(velmor::calllog::passwordMatches(stored, p + "x"));
  }
  // Text of another form (an old clear-text password, a damaged value) matches nothing.
  for (const QString& other : {QString(), QString("secret"), QString(20, '*')})
    EXPECT_FALSE(velmor::calllog::passwordMatches(other, "secret"));
}

// Each opener shows its dialog modally: the dialog is the active modal window while the
// opener waits, and the opener returns once the dialog has closed.
TEST_F(ListDialogTest, MainWindowOpenersShowTheirDialogsModally) {
  start();
  struct Case {
    const char* what;
    std::function<void()> open;
    ListDialog* dialog;
  } cases[] = {
      {"Maintenance > Regarding Descriptions", [] { fmmain->MaintainRegardingDescriptions1->trigger(); }, fmregards},
      {"button beside Regarding", [] { fmmain->AdvToolButton1->click(); }, fmregards},
      {"Maintenance > Response Descriptions", [] { fmmain->mnuResponseclick->trigger(); }, fmresp},
      {"Maintenance > Tasks", [] { fmmain->asks1->trigger(); }, fmtasks},
      {"button beside Task", [] { fmmain->AdvToolButton3->click(); }, fmtasks},
      {"Maintenance > Area Codes", [] { fmmain->TBItem3->trigger(); }, fmareac},
      {"Maintenance > Status Codes", [] { fmmain->StatusCodes1->trigger(); }, fmstats},
      {"Maintenance > Users (hidden item)", [] { fmmain->Users1Click(); }, fmusers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget* modal = nullptr;
    QTimer::singleShot(0, c.dialog, [&] {
      modal = QApplication::activeModalWidget();
      if (modal) static_cast<ListDialog*>(modal)->btnClose->click();
    });
    c.open();
    EXPECT_EQ(modal, c.dialog);
    EXPECT_FALSE(c.dialog->isVisible());
  }
}

// A regarding text or a task added in its dialog is offered by the main window's lookup
// of the same list as soon as the dialog closes.
TEST_F(ListDialogTest, AnEntryAddedHereIsOfferedAtOnceByTheMainWindowsLookup) {
  start();
  struct Case {
    ListDialog* dialog;
    velmor::DbTextEdit* field;
    velmor::DbLookupCombo* lookup;
  } cases[] = {
      {fmregards, fmregards->eRegards, fmmain->eRegards},
      {fmtasks, fmtasks->etask, fmmain->eTask},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog->windowTitle().toStdString());
    ASSERT_FALSE(c.lookup->isListed("Warranty claim"));
    openActive(c.dialog);
    c.dialog->mnuNew->trigger();
    QTest::keyClicks(c.field, "Warranty claim");
    c.dialog->btnClose->click();
    EXPECT_TRUE(c.lookup->isListed("Warranty claim"));
  }
}

// A post that fails (here a call number that is no number) shows the error box and
// leaves the dialog open with the row still being edited.
TEST_F(ListDialogTest, CloseWhosePostFailsKeepsTheDialogOpenAndTheRowInEditing) {
  addRow("users.adt", {{"Uuser", velmor::table::Value("ann")}, {"Ucurrcallno", velmor::table::Value(int32_t(41))}});
  start();
  openActive(fmusers);
  type(fmusers->cxDBTextEdit1, "x");
  fmusers->btnClose->click();
  ASSERT_EQ(shownTexts().size(), 1);
  EXPECT_EQ(velmor::Messages::shown().front().kind, velmor::BoxKind::ErrorBox);
  EXPECT_TRUE(fmusers->isVisible());
  EXPECT_EQ(dm->dbusers.state(), TableComponent::State::Edit);
  EXPECT_EQ(stored("users.adt", "Ucurrcallno"), std::vector<QString>{"41"});

  Messages::clearShown();
  fmusers->cxDBTextEdit1->selectAll();
  QTest::keyClicks(fmusers->cxDBTextEdit1, "57");
  fmusers->btnClose->click();
  EXPECT_TRUE(shownTexts().isEmpty());
  EXPECT_FALSE(fmusers->isVisible());
  EXPECT_EQ(stored("users.adt", "Ucurrcallno"), std::vector<QString>{"57"});
}

// Centred over the main window the first time it is shown; later shows keep the place
// the dialog had when it was hidden.
TEST_F(ListDialogTest, FirstShowCentresOverTheMainWindowAndLaterShowsKeepThePlace) {
  start();
  openActive(fmareac);
  const QPoint centre = fmmain->frameGeometry().center();
  EXPECT_LE((fmareac->geometry().center() - centre).manhattanLength(), 4);
  fmareac->move(fmareac->pos() + QPoint(40, 30));
  const QPoint moved = fmareac->pos();
  fmareac->btnClose->click();
  openActive(fmareac);
  EXPECT_EQ(fmareac->pos(), moved);
}
