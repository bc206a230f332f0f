/*
 * Tests the workstation set-up window, Tfmmain, built on an ads.ini path. Picking a folder through
 * Set Location records "folder;A" as velmorcalls in the Databases section only when the folder
 * holds a sys.adt file, and closing or destroying the window writes the held value back with
 * Version=0. The fixture scripts the folder dialog and the message boxes with queued answers and
 * builds four folders in a temporary directory. It also replaces the window's file test so the
 * root can count as holding the system table without touching the real root. A parameterised table
 * compares the label, the status line and the file after the picks and after close. Separate tests
 * cover Enter on Exit, the dialog's start folder, a read-only file, saving once, reloading on
 * show, the menu and the layout.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "application.h"
#include "core/messages.h"
#include "flatbutton.h"
#include "folderdialog.h"
#include "gradientbackground.h"
#include "umain.h"

using namespace velmor;
using namespace velmor::netset;

namespace {

// Where a dialog opens that has no folder of this run to go back to.
QString desktop() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // Falls back to the home folder when there is no desktop folder, so the expected start folder
  // always names a folder that exists.
  return QDir(folder).exists() ? folder : QDir::homePath();
}

// What the user picks in the folder dialog.
enum class Pick { FolderWithTables, OtherFolderWithTables, FolderWithoutTables, FolderWithAFolderNamedSysAdt, Root, Cancel };

class NetsetWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    initialiseApplication();
    Messages::setScripted(true);
    Messages::clearShown();
    // Scripted dialogs return queued answers and record the folder each one opened at; clearScript
    // drops whatever an earlier test left.
    FolderDialog::setScripted(true);
    FolderDialog::clearScript();
    // The file does not exist until a test writes it or the window saves, so iniContents reports
    // "<missing>" until then.
    ini = dir.filePath("ads.ini");
    good = makeFolder("calls", true);
    otherGood = makeFolder("calls2", true);
    bad = makeFolder("empty", false);
    sysFolder = makeFolder("sysfolder", false);
    // A directory named sys.adt, not a file, so this folder must fail the system-table test.
    QDir(sysFolder).mkdir("sys.adt");
  }

  void TearDown() override {
    // The window is destroyed while boxes are still scripted, because destroying it saves, and any
    // box that save shows is recorded rather than shown.
    window.reset();
    FolderDialog::setScripted(false);
    Messages::setScripted(false);
  }

  QString makeFolder(const QString& name, bool withTables) {
    QDir(dir.path()).mkdir(name);
    const QString folder = dir.filePath(name);
    if (withTables) {
      QFile sys(folder + "/sys.adt");
      // Opening for writing creates an empty sys.adt; only the file's existence matters.
      EXPECT_TRUE(sys.open(QIODevice::WriteOnly));
    }
    return folder;
  }

  void putIni(const QByteArray& bytes) {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QByteArray iniContents() const {
    QFile f(ini);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  // Placeholders of the case tables: $GOOD, $OTHER and $BAD name the test's folders.
  QByteArray expand(QByteArray text) const {
    // Folder paths are known only at run time, so the tables name them by placeholder.
    return text.replace("$GOOD", good.toUtf8())
        .replace("$OTHER", otherGood.toUtf8())
        .replace("$BAD", bad.toUtf8());
  }

  void open() {
    window = std::make_unique<Tfmmain>(ini);
    // No test may create sys.adt in the real root, so the root's test is answered here.
    window->fileExists = [this](const QString& path) {
      testedPaths << path;
      return path == "//sys.adt" || Tfmmain::isSystemTableFile(path);
    };
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  void setLocation(Pick pick) {
    switch (pick) {
      case Pick::FolderWithTables: FolderDialog::queueAnswer(good); break;
      // The trailing separator checks that the recorded value drops it.
      case Pick::OtherFolderWithTables: FolderDialog::queueAnswer(otherGood + "/"); break;
      case Pick::FolderWithoutTables: FolderDialog::queueAnswer(bad); break;
      case Pick::FolderWithAFolderNamedSysAdt: FolderDialog::queueAnswer(sysFolder); break;
      case Pick::Root: FolderDialog::queueAnswer(QString("/")); break;
      // No answer stands for a cancelled dialog.
      case Pick::Cancel: FolderDialog::queueAnswer(std::nullopt); break;
    }
    // The click runs the set-location handler at once, and the dialog inside it takes the answer
    // queued above.
    window->btnSet->click();
  }

  QTemporaryDir dir;
  QString ini, good, otherGood, bad, sysFolder;
  QStringList testedPaths;
  std::unique_ptr<Tfmmain> window;
};

struct WindowCase {
  const char* name;
  QByteArray iniBefore;  // null: no ads.ini
  // Applied in order, so a later pick sees what an earlier one left.
  std::vector<Pick> picks;
  QByteArray label;        // the location label after the picks
  QByteArray status;       // null: the status line is hidden
  QByteArray iniAfterSet;  // after the picks, before the window closes
  QByteArray iniAfterClose;
};

// Lets gtest print a failing case by its name.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class NetsetEdgeCases : public NetsetWindowTest, public testing::WithParamInterface<WindowCase> {};

TEST_P(NetsetEdgeCases, RecordsTheFolderOnlyWhenItHoldsTheSystemTable) {
  const WindowCase& c = GetParam();
  // With no text before, no ads.ini exists when the window opens.
  if (!c.iniBefore.isNull()) putIni(expand(c.iniBefore));
  open();
  for (Pick p : c.picks) setLocation(p);

  EXPECT_EQ(window->dunmere->text().toUtf8(), expand(c.label));
  // The status line is visible exactly when the case gives a status text.
  EXPECT_EQ(window->lblerror->isVisible(), !c.status.isNull());
  if (!c.status.isNull()) {
    EXPECT_EQ(window->lblerror->text().toUtf8(), c.status);
  }
  EXPECT_EQ(iniContents(), expand(c.iniAfterSet));

  window->btnExit->click();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(iniContents(), expand(c.iniAfterClose));
  // No case shows a box; the joined texts name any that appeared.
  EXPECT_TRUE(Messages::shown().empty()) << Messages::shownTexts().join("|").toStdString();
}

// A 3002-byte value (slash, 2999 x's, ";A"); its first 2047 bytes are what the label shows and
// what close writes back.
const QByteArray kLong = "/" + QByteArray(2999, 'x') + ";A";
const QByteArray kLongCut = kLong.left(2047);

// In every case, close adds Version=0 directly after velmorcalls in the same section. A pick that
// fails or is cancelled leaves the file untouched until close. In the mixed-case file, the section
// and key are found regardless of case, and the CRLF line ends and the other sections stay as they
// were. The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Window, NetsetEdgeCases,
    testing::Values(
        WindowCase{"FreshWorkstationThenExit", QByteArray(), {}, "", QByteArray(), "<missing>",
                   "[Databases]\nvelmorcalls=\nVersion=0\n"},
        WindowCase{"FolderHoldingTheSystemTable", QByteArray(), {Pick::FolderWithTables},
                   "$GOOD;A", kLocationSetText, "[Databases]\nvelmorcalls=$GOOD;A\nVersion=0\n",
                   "[Databases]\nvelmorcalls=$GOOD;A\nVersion=0\n"},
        WindowCase{"FolderWithoutTheSystemTableLeavesTheFileUntilClose",
                   "[Databases]\nvelmorcalls=/old;A\n", {Pick::FolderWithoutTables}, "/old;A",
                   kFilesMissingText, "[Databases]\nvelmorcalls=/old;A\n",
                   "[Databases]\nvelmorcalls=/old;A\nVersion=0\n"},
        WindowCase{"FolderNamedSysAdtIsNoSystemTable", "[Databases]\nvelmorcalls=/old;A\n",
                   {Pick::FolderWithAFolderNamedSysAdt}, "/old;A", kFilesMissingText,
                   "[Databases]\nvelmorcalls=/old;A\n",
                   "[Databases]\nvelmorcalls=/old;A\nVersion=0\n"},
        WindowCase{"FailedPickAfterASuccessKeepsTheSetFolder", QByteArray(),
                   {Pick::FolderWithTables, Pick::FolderWithoutTables}, "$GOOD;A",
                   kFilesMissingText, "[Databases]\nvelmorcalls=$GOOD;A\nVersion=0\n",
                   "[Databases]\nvelmorcalls=$GOOD;A\nVersion=0\n"},
        WindowCase{"RootHoldingTheSystemTable", QByteArray(), {Pick::Root}, "/;A",
                   kLocationSetText, "[Databases]\nvelmorcalls=/;A\nVersion=0\n",
                   "[Databases]\nvelmorcalls=/;A\nVersion=0\n"},
        WindowCase{"TrailingSeparatorOfTheDialogIsDropped", QByteArray(),
                   {Pick::OtherFolderWithTables}, "$OTHER;A", kLocationSetText,
                   "[Databases]\nvelmorcalls=$OTHER;A\nVersion=0\n",
                   "[Databases]\nvelmorcalls=$OTHER;A\nVersion=0\n"},
        WindowCase{"OtherSectionsAndKeysStayAsTheyWere",
                   "; workstation\r\n[Paths]\r\nvelmorcalls=elsewhere\r\n\r\n"
                   "[DATABASES]\r\nother=1\r\nVelmorCalls=/old;A\r\n\r\n[Last]\r\nz=9\r\n",
                   {Pick::FolderWithTables}, "$GOOD;A", kLocationSetText,
                   "; workstation\r\n[Paths]\r\nvelmorcalls=elsewhere\r\n\r\n"
                   "[DATABASES]\r\nother=1\r\nVelmorCalls=$GOOD;A\r\nVersion=0\r\n\r\n"
                   "[Last]\r\nz=9\r\n",
                   "; workstation\r\n[Paths]\r\nvelmorcalls=elsewhere\r\n\r\n"
                   "[DATABASES]\r\nother=1\r\nVelmorCalls=$GOOD;A\r\nVersion=0\r\n\r\n"
                   "[Last]\r\nz=9\r\n"},
        WindowCase{"CancelledDialogChangesNothing", "[Databases]\nvelmorcalls=/old;A\n",
                   {Pick::Cancel}, "/old;A", QByteArray(), "[Databases]\nvelmorcalls=/old;A\n",
                   "[Databases]\nvelmorcalls=/old;A\nVersion=0\n"},
        WindowCase{"LongValueIsShownAndWrittenBackCut", "[Databases]\nvelmorcalls=" + kLong + "\n",
                   {}, kLongCut, QByteArray(), "[Databases]\nvelmorcalls=" + kLong + "\n",
                   "[Databases]\nvelmorcalls=" + kLongCut + "\nVersion=0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Enter presses the focused button as Space does: on Exit, which has the focus when the
// window opens, it closes the window.
TEST_F(NetsetWindowTest, EnterOnTheFocusedExitClosesTheWindow) {
  open();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // Exit holds the focus as soon as the window is active.
  ASSERT_EQ(QApplication::focusWidget(), window->btnExit);
  QTest::keyClick(window->btnExit, Qt::Key_Return);
  EXPECT_FALSE(window->isVisible());
  // With no file and no pick, closing writes an empty velmorcalls and Version=0.
  EXPECT_EQ(iniContents(), "[Databases]\nvelmorcalls=\nVersion=0\n");
}

TEST_F(NetsetWindowTest, RootIsTestedWithItsOwnSeparatorDoubled) {
  open();
  setLocation(Pick::Root);
  // The root "/" is tested as "//sys.adt" twice over the one pick, and both tests go through the
  // fake set up in open().
  EXPECT_EQ(testedPaths, (QStringList{"//sys.adt", "//sys.adt"}));
}

TEST_F(NetsetWindowTest, SecondSetLocationOpensAtTheFirstFolderAndRecordsTheSecond) {
  open();
  setLocation(Pick::FolderWithTables);
  setLocation(Pick::OtherFolderWithTables);
  // The first dialog has no earlier folder and opens at the desktop; the second opens at the
  // folder picked first.
  EXPECT_EQ(FolderDialog::openedAt(),
            (QStringList{desktop(), good}));
  EXPECT_EQ(iniContents(), expand("[Databases]\nvelmorcalls=$OTHER;A\nVersion=0\n"));
  // The dialog's answer ended in "/", but the label shows the folder without it.
  EXPECT_EQ(window->dunmere->text(), otherGood + ";A");
}

TEST_F(NetsetWindowTest, DialogOpensAtTheDesktopWhenTheLastFolderIsGone) {
  open();
  setLocation(Pick::FolderWithTables);
  // With the last folder gone, the next dialog must fall back to the desktop.
  ASSERT_TRUE(QDir(good).removeRecursively());
  setLocation(Pick::Cancel);
  EXPECT_EQ(FolderDialog::openedAt().last(), desktop());
}

TEST_F(NetsetWindowTest, ReadOnlyFileShowsTheWriteErrorAndTheWindowStillCloses) {
  const QByteArray before = "[Databases]\nvelmorcalls=/old;A\nVersion=0\n";
  putIni(before);
  // Read-only permissions make every save of this file fail.
  QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  open();
  setLocation(Pick::FolderWithTables);

  const QString error = "Unable to write to " + ini;
  ASSERT_EQ(Messages::shown().size(), 1u);
  EXPECT_EQ(Messages::shown()[0].kind, BoxKind::ErrorBox);
  EXPECT_EQ(Messages::shown()[0].caption, "Set Workstation Net Configuration");
  EXPECT_EQ(Messages::shown()[0].text, error);
  // The handler stopped in the save: the status line is up but empty and the label
  // still shows the old value, while the held value is already the new one.
  EXPECT_TRUE(window->lblerror->isVisible());
  EXPECT_EQ(window->lblerror->text(), "");
  EXPECT_EQ(window->dunmere->text(), "/old;A");
  // iniprop already holds the new value, though the label and the file do not.
  EXPECT_EQ(window->iniprop.value("velmorcalls"), good + ";A");

  window->close();
  EXPECT_FALSE(window->isVisible());
  // Closing tries the save again and shows the same error a second time; the file keeps its old
  // bytes.
  EXPECT_EQ(Messages::shownTexts(), (QStringList{error, error}));
  EXPECT_EQ(iniContents(), before);
}

TEST_F(NetsetWindowTest, MenuItemsRunTheButtonsHandlers) {
  open();
  FolderDialog::queueAnswer(good);
  window->SetLocation1->trigger();
  EXPECT_EQ(window->dunmere->text(), good + ";A");
  EXPECT_EQ(window->lblerror->text(), kLocationSetText);
  window->Exit1->trigger();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(NetsetWindowTest, CloseSavesOnceEvenWhenTheWindowIsDestroyedLater) {
  open();
  window->close();
  // Close has saved; the file is removed to see whether destruction writes it again.
  ASSERT_TRUE(QFile::remove(ini));
  window.reset();
  // The file stays gone, so the destroyed window did not save a second time.
  EXPECT_FALSE(QFile::exists(ini));
}

TEST_F(NetsetWindowTest, WindowDestroyedWithoutACloseSavesTheHeldValue) {
  putIni("[Databases]\nvelmorcalls=/old;A\n");
  open();
  window.reset();
  // Destroying the window without a close still writes the held value and adds Version=0.
  EXPECT_EQ(iniContents(), "[Databases]\nvelmorcalls=/old;A\nVersion=0\n");
}

TEST_F(NetsetWindowTest, ShowingTheWindowAgainReloadsTheFile) {
  putIni("[Databases]\nvelmorcalls=/old;A\n");
  open();
  window->hide();
  putIni("[Databases]\nvelmorcalls=/changed;A\n");
  window->show();
  // Showing the window again reads the changed file rather than keeping the value read at first
  // open.
  EXPECT_EQ(window->dunmere->text(), "/changed;A");
}

#ifdef VELMOR_HAVE_HELP
TEST_F(NetsetWindowTest, HelpItemAsksTheHelpServiceForTheFixedHelpFile) {
  open();
  window->Help1->trigger();
  ASSERT_EQ(Messages::shown().size(), 1u);
  // The fixed Windows name is no path here: the message names it as given.
  EXPECT_EQ(Messages::shown()[0].text,
            "Cannot find the help file \"C:\\velmornetset\\netsethelp.hlp\".");
}
#endif

// The window as it is laid out: places, sizes, texts, colours, fonts.
struct Component {
  const char* name;
  QRect geometry;  // an empty size: the label sizes itself to its text
  QString text;
  QColor colour;  // text colour of a label, face colour of a button
  int points;
};

TEST_F(NetsetWindowTest, WindowShowsItsComponentsAsLaidOut) {
  putIni("[Databases]\nvelmorcalls=/srv/calls;A\n");
  open();
  EXPECT_EQ(window->windowTitle(),
            "Set Workstation Configuration for Velmor Network Edition Software");
  EXPECT_EQ(QApplication::applicationName(), "Set Workstation Net Configuration");
  EXPECT_EQ(applicationHelpFile(), "C:\\velmornetset\\netsethelp.hlp");

  const QColor button(255, 255, 204);
  const std::vector<Component> components = {
      {"Label2", {4, 8, 0, 0}, "Current Location:", Qt::white, 8},
      {"dunmere", {92, 8, 0, 0}, "/srv/calls;A", Qt::yellow, 8},
      {"Label1", {12, 32, 585, 26},
       "Click on the Set Location button below to select the location of the Velmor "
       "Software data files.  This needs to be done \nonce on each workstation to set up "
       "the system to correctly locate the system files.",
       Qt::black, 8},
      {"lblerror", {132, 68, 359, 19}, "", Qt::red, 12},
  };
  for (const Component& c : components) {
    SCOPED_TRACE(c.name);
    auto* label = window->findChild<QLabel*>(c.name);
    ASSERT_NE(label, nullptr);
    // Every label sits on the gradient background, which is the central widget.
    EXPECT_EQ(label->parentWidget(), window->vg2Background1);
    EXPECT_EQ(label->pos(), c.geometry.topLeft());
    // For a self-sizing label, the expected size is its size hint for the shown text.
    const QSize expected = c.geometry.size().isEmpty() ? label->sizeHint() : c.geometry.size();
    EXPECT_EQ(label->size(), expected);
    EXPECT_EQ(label->text(), c.text);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), c.colour);
    EXPECT_EQ(label->font().family(), "Tahoma");
    EXPECT_EQ(label->font().pointSize(), c.points);
  }
  EXPECT_FALSE(window->lblerror->isVisible());
  EXPECT_TRUE(window->lblerror->autoFillBackground());
  EXPECT_EQ(window->lblerror->palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(window->lblerror->alignment(), Qt::AlignCenter);
  EXPECT_FALSE(window->Label2->autoFillBackground());
  EXPECT_FALSE(window->dunmere->autoFillBackground());

  EXPECT_EQ(window->btnSet->geometry(), QRect(56, 96, 81, 23));
  EXPECT_EQ(window->btnSet->text(), "Set Location");
  EXPECT_EQ(window->btnSet->colour(), button);
  EXPECT_EQ(window->btnExit->geometry(), QRect(480, 96, 81, 23));
  EXPECT_EQ(window->btnExit->text(), "Exit");
  EXPECT_EQ(window->btnExit->colour(), button);

  EXPECT_EQ(window->centralWidget(), window->vg2Background1);
  EXPECT_EQ(window->vg2Background1->fromColour(), QColor(0, 128, 128));
  EXPECT_EQ(window->vg2Background1->toColour(), QColor(192, 192, 192));

  // Exit comes first in the tab order and has the focus when the window opens.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  EXPECT_EQ(QApplication::focusWidget(), window->btnExit);
  // Tab cycles between the two buttons only: Exit, Set Location, then back to Exit.
  QTest::keyClick(window.get(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window->btnSet);
  QTest::keyClick(window.get(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window->btnExit);

  QStringList menu;
  for (QAction* a : window->MainMenu1->actions()) menu << a->text();
  EXPECT_EQ(menu, (QStringList{"File", "Help"}));
  // Help has no submenu; it is a plain item on the menu bar.
  EXPECT_EQ(window->Help1->menu(), nullptr);
  QStringList file;
  // Separators are listed as "-" so the order of the File menu can be compared as text.
  for (QAction* a : window->File1->actions()) file << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(file, (QStringList{"Set Brackwyn Software Network File Location", "-", "Exit"}));
}

}  // namespace
