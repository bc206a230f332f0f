// The main window's Help menu and the about box: the help contents beside the program,
// the maker's pages in the browser, Check for Upgrades, the one about box, and the
// spell checker behind its hidden items.
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "core/messages.h"
#include "help/chmfile.h"
#include "help/contents.h"
#include "help/help.h"
#include "help/helpwindow.h"
#include "mainwindowfixture.h"
#include "sitesettings.h"
#include "spell/spellcheckdialog.h"
#include "spell/spellconfigdialog.h"
#include "spell/speller.h"
#include "startup.h"
#include "uAboutBox.h"
#include "udateselection.h"
#include "umainhelp.h"
#include "webupdate/updatewizard.h"
#include "widgets/dbmemo.h"

using velmor::Messages;
using velmor::help::HelpWindow;

namespace {

// Stands in for the browser: records every address the desktop is asked to open.
class BrowserStandIn : public QObject {
  Q_OBJECT
 public:
  // Registers this object for both http and https, so each address the desktop service would hand
  // to a browser calls open instead. The slot is named as a string, which is why open is declared
  // under public slots.
  BrowserStandIn() {
    for (const char* scheme : {"http", "https"}) QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  ~BrowserStandIn() override {
    for (const char* scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  // Addresses in the order they were asked for, each as QUrl::toString gives it. Cases clear it
  // between runs.
  QStringList opened;

 public slots:
  void open(const QUrl& url) { opened << url.toString(); }
};

// Only the first level of the contents tree is read, in tree order. It is compared with the names
// parsed from the help file's own contents file.
QStringList topLevelEntries(const HelpWindow* w) {
  QStringList names;
  for (int i = 0; i < w->contentsTree()->topLevelItemCount(); ++i)
    names << w->contentsTree()->topLevelItem(i)->text(0);
  return names;
}

// Counts only visible help windows, so a window that was closed but not yet deleted does not count
// as open.
std::vector<HelpWindow*> helpWindows() {
  std::vector<HelpWindow*> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* h = qobject_cast<HelpWindow*>(w); h && h->isVisible()) windows.push_back(h);
  return windows;
}

// Counts about boxes whether shown or hidden. A second About that built a new box instead of
// reusing the first would make this 2.
int aboutBoxes() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<TfmAboutBox*>(w) != nullptr;
  return n;
}

class HelpMenuTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The upgrades test changes the current folder, and the program may move it too; TearDown sets
    // it back so later tests start from the same place.
    previousFolder_ = QDir::currentPath();
  }
  void TearDown() override {
    // Help windows are deleted here so that a window left by one test is never found by
    // helpWindows in the next.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<HelpWindow*>(w)) delete w;
    // helpCopy_ is set only by provideHelpFile, so tests that never provided a help file remove
    // nothing.
    if (!helpCopy_.isEmpty()) QFile::remove(helpCopy_);
    QDir::setCurrent(previousFolder_);
    MainWindowTest::TearDown();
  }

  // The help file that velmorcall ships, copied to the name this program looks for.
  QString provideHelpFile() {
    const QString shipped = QDir(QCoreApplication::applicationDirPath()).filePath("velmorcall.chm");
    EXPECT_TRUE(QFileInfo::exists(shipped)) << "the help file is built beside the programs";
    // The copy goes where resolveHelpFile says the program will look. The old file is removed
    // first because QFile::copy does not overwrite an existing file.
    helpCopy_ = velmor::help::resolveHelpFile(applicationHelpFile(), true);
    QFile::remove(helpCopy_);
    EXPECT_TRUE(QFile::copy(shipped, helpCopy_));
    return helpCopy_;
  }

  HelpFileTurn helpFileTurn_;
  QString previousFolder_;
  QString helpCopy_;
};

}  // namespace

// The folder is rebuilt at data version V150, so start() has to upgrade it before the about box is
// read.
TEST_F(HelpMenuTest, AboutBoxShowsTheUpgradedDataVersionAndItsFixedTexts) {
  QDir(folder_).removeRecursively();
  makeFolder(velmor::calllog::DataVersion::V150);
  start();
  fmmain->About1_OLD_OLD->trigger();
  // The box is shown without a modal loop, so events are processed once before its state is
  // checked.
  QApplication::processEvents();

  ASSERT_TRUE(fmAboutBox->isVisible());
  EXPECT_EQ(fmAboutBox->lblversion->text(), "Version: 1.80");
  EXPECT_EQ(fmAboutBox->windowTitle(), "Quorrin - About");
  EXPECT_EQ(fmAboutBox->size(), QSize(298, 247));
  EXPECT_EQ(fmAboutBox->minimumSize(), fmAboutBox->maximumSize()) << "not resizable";
  EXPECT_FALSE(fmAboutBox->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(fmAboutBox->isModal()) << "shown without waiting";
  EXPECT_EQ(fmAboutBox->ProductName->text(), "Quorrin");
  EXPECT_EQ(fmAboutBox->Comments->text(),
            "This program was designed to easily keep track of sales and/or support phone calls.  ");
  EXPECT_EQ(fmAboutBox->vg2LaunchLabel1->text(), velmor::site::kProductPage);
  EXPECT_EQ(fmAboutBox->Panel1->geometry(), QRect(8, 8, 281, 205));
  EXPECT_EQ(fmAboutBox->btnClose->size(), QSize(75, 25));
  EXPECT_FALSE(fmAboutBox->ProgramIcon->pixmap().isNull());
  // Centred over the main window.
  EXPECT_LE((fmAboutBox->frameGeometry().center() - fmmain->frameGeometry().center()).manhattanLength(), 2);
}

TEST_F(HelpMenuTest, AboutTwiceLeavesOneBoxInFrontAndCloseOnlyHidesIt) {
  start();
  fmmain->About1_OLD_OLD->trigger();
  // The first About must make the box the active window; its place is kept to check that a later
  // show reuses it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(fmAboutBox));
  const QPoint firstPlace = fmAboutBox->pos();

  // With the main window in front again, the second About has to raise the existing box rather
  // than build another.
  activate();  // the main window in front again
  ASSERT_FALSE(fmAboutBox->isActiveWindow());
  fmmain->AboutQuorrin1->trigger();  // the notification icon's About
  EXPECT_TRUE(QTest::qWaitForWindowActive(fmAboutBox));
  fmmain->About1_OLD_OLD->trigger();
  QApplication::processEvents();
  EXPECT_EQ(aboutBoxes(), 1);
  EXPECT_TRUE(fmAboutBox->isVisible());
  EXPECT_TRUE(fmAboutBox->isActiveWindow());

  // Close hides the one box; the next About shows it again where it was.
  fmAboutBox->move(firstPlace + QPoint(30, 20));
  // The box was moved just before Close. If Close destroyed it and the next About built a new one,
  // the new box would be centred again and the position check would fail.
  fmAboutBox->btnClose->click();
  EXPECT_FALSE(fmAboutBox->isVisible());
  fmmain->About1_OLD_OLD->trigger();
  QApplication::processEvents();
  EXPECT_EQ(aboutBoxes(), 1);
  EXPECT_TRUE(fmAboutBox->isVisible());
  EXPECT_EQ(fmAboutBox->pos(), firstPlace + QPoint(30, 20));
}

TEST_F(HelpMenuTest, HelpFromTheMainWindowAndTheOptionsDialogShowsTheSameContents) {
  start();
  // Without the file, the help service's own message is the only one.
  const QString expectedFile = velmor::help::resolveHelpFile(applicationHelpFile(), true);
  // The name is checked before removing, so only a help file is ever deleted here.
  ASSERT_TRUE(expectedFile.endsWith(".chm"));
  QFile::remove(expectedFile);
  // Cleared so that the missing-file text is the only message counted.
  Messages::clearShown();
  fmmain->Help2_OLD_OLD->trigger();
  EXPECT_EQ(Messages::shownTexts(), QStringList{QString(velmor::help::kMissingFileText).arg(expectedFile)});
  EXPECT_TRUE(helpWindows().empty());

  const QString helpFile = provideHelpFile();
  // The expected entries are read straight from the chm file, apart from the help window. More
  // than one entry is required so that an empty or one-entry tree cannot match by chance.
  auto file = velmor::help::ChmFile::open(helpFile);
  ASSERT_TRUE(file.has_value());
  QStringList fileContents;
  for (const auto& entry : velmor::help::parseContents(file->read("/" + file->contentsFile()).value()))
    fileContents << entry.name;
  ASSERT_GT(fileContents.size(), 1);

  Messages::clearShown();
  fmmain->Help2_OLD_OLD->trigger();
  QApplication::processEvents();
  ASSERT_EQ(helpWindows().size(), 1u);
  HelpWindow* fromMain = helpWindows().front();
  EXPECT_EQ(topLevelEntries(fromMain), fileContents);
  // The first page text is kept to compare with the window opened from the options dialog and with
  // the page Help returns to.
  const QString firstPage = fromMain->browser()->toPlainText();
  EXPECT_FALSE(firstPage.isEmpty());
  fromMain->close();
  QApplication::processEvents();
  ASSERT_TRUE(helpWindows().empty());

  // The same command from the options dialog must give one window with the same contents and the
  // same first page.
  runOptions([] { fmOptions->Help2->trigger(); });
  ASSERT_EQ(helpWindows().size(), 1u);
  HelpWindow* fromOptions = helpWindows().front();
  EXPECT_EQ(topLevelEntries(fromOptions), fileContents);
  EXPECT_EQ(fromOptions->browser()->toPlainText(), firstPage);

  // With the window open, Help brings that one window to the front at the contents.
  fromOptions->showPage(fromOptions->contents().back().local);
  // The window was left on the last topic, so getting firstPage back shows Help went to the
  // contents start in the same window, with no message.
  fmmain->Help2_OLD_OLD->trigger();
  QApplication::processEvents();
  ASSERT_EQ(helpWindows().size(), 1u);
  EXPECT_EQ(helpWindows().front(), fromOptions);
  EXPECT_EQ(fromOptions->browser()->toPlainText(), firstPage);
  EXPECT_EQ(Messages::shownTexts(), QStringList{});
}

// Help asked for from a dialog that runs modally can be used at once: a click on a
// topic of its contents shows that topic while the dialog stays open.
TEST_F(HelpMenuTest, HelpFromAModalDialogTakesClicksBesideIt) {
  start();
  provideHelpFile();
  struct Case {
    const char* name;
    QDialog* dialog;
    QAction* help;
    QAction* opener;
  } cases[] = {
      {"options", fmOptions, fmOptions->Help2, fmmain->mnusyssetup},
      {"date range", fmdateselect, fmdateselect->Help2, fmmain->mnuPrintCalls},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString shownPage;
    QString clickedPage;
    bool dialogStayedOpen = false;
    // The opener blocks in the dialog's modal loop, so this runs inside it. Every path ends in
    // reject so the loop always returns, and results go into captured locals to be checked
    // afterwards.
    QTimer::singleShot(0, c.dialog, [&] {
      c.help->trigger();
      // On a loaded machine the window may need more than one pass of events to show.
      if (!QTest::qWaitFor([] { return helpWindows().size() == 1; }, 5000))
        return c.dialog->reject();
      HelpWindow* help = helpWindows().front();
      if (!QTest::qWaitForWindowExposed(help)) return c.dialog->reject();
      QTreeWidget* tree = help->contentsTree();
      // The last top-level item is scrolled into view so its rectangle is on screen when the click
      // lands on it.
      QTreeWidgetItem* last = tree->topLevelItem(tree->topLevelItemCount() - 1);
      tree->scrollToItem(last);
      shownPage = help->browser()->toPlainText();
      // Delivered as the window system delivers a click, which a blocked window drops.
      const QPoint at = tree->viewport()->mapTo(help, tree->visualItemRect(last).center());
      QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, at);
      QApplication::processEvents();
      clickedPage = help->browser()->toPlainText();
      // Still the active modal widget after the click, so the click neither closed the dialog nor
      // was blocked by it.
      dialogStayedOpen = QApplication::activeModalWidget() == c.dialog;
      help->close();
      c.dialog->reject();
    });
    // Returns only after the lambda above has rejected the dialog.
    c.opener->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(dialogStayedOpen);
    EXPECT_FALSE(clickedPage.isEmpty());
    EXPECT_NE(clickedPage, shownPage) << "the clicked topic came up";
  }
}

TEST_F(HelpMenuTest, WebPagesOpenInTheBrowser) {
  start();
  // Lives for the whole test, so each case's address is caught here and no real browser opens.
  BrowserStandIn browser;
  struct Case {
    const char* what;
    std::function<void()> choose;
    const char* address;
  } cases[] = {
      {"home page", [] { fmmain->WebSite1_OLD_OLD->trigger(); }, velmor::site::kHomePage},
      {"contact page", [] { fmmain->SendFeedback1_OLD_OLD->trigger(); }, velmor::site::kContactPage},
      {"product page from the about box",
       [] {
         fmmain->About1_OLD_OLD->trigger();
         QApplication::processEvents();
         QTest::mouseClick(fmAboutBox->vg2LaunchLabel1, Qt::LeftButton);
       },
       velmor::site::kProductPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared per case, so each case must ask for exactly its own address and show no message.
    browser.opened.clear();
    Messages::clearShown();
    c.choose();
    EXPECT_EQ(browser.opened, QStringList{QString(c.address)});
    EXPECT_EQ(Messages::shownTexts(), QStringList{});
  }
}

TEST_F(HelpMenuTest, CheckForUpgradesWritesTheLogIntoTheProgramsFolder) {
  start();
  const QDir programFolder(QCoreApplication::applicationDirPath());
  const QString programLog = programFolder.filePath("WUPDATE.LOG");
  QFile existing(programLog);
  // The log as it was before, kept so it can be put back afterwards and used to check that the run
  // appended to it.
  const QByteArray before = existing.open(QIODevice::ReadOnly) ? existing.readAll() : QByteArray();
  existing.close();
  QTemporaryDir elsewhere;
  // The current folder is moved somewhere else so the test can tell whether the log goes to the
  // program folder or to the current folder.
  ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

  velmor::webupdate::UpdateSettings used;
  bool sawWizard = false;
  // Runs inside the wizard's modal loop. If no wizard is active, sawWizard stays false and the
  // assert below fails.
  QTimer::singleShot(0, [&] {
    auto* wizard = qobject_cast<velmor::webupdate::UpdateWizard*>(QApplication::activeModalWidget());
    if (!wizard) return;
    sawWizard = true;
    used = wizard->update().settings();
    wizard->nextButton()->click();
    // Finish once the run is over (with no maker's key built in, it is over at once).
    if (!wizard->update().running()) wizard->nextButton()->click();
    else QObject::connect(&wizard->update(), &velmor::webupdate::WebUpdate::finished, wizard,
                          [wizard] { wizard->nextButton()->click(); });
  });
  fmmain->Upgrades1_OLD_OLD->trigger();

  ASSERT_TRUE(sawWizard);
  // The run leaves the current folder at the program folder instead of the folder it started in.
  EXPECT_EQ(QDir::currentPath(), programFolder.absolutePath());
  EXPECT_FALSE(QFile::exists(QDir(elsewhere.path()).filePath("WUPDATE.LOG")));
  QFile log(programLog);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray after = log.readAll();
  log.close();
  // The old text stays at the start and the file grows, so the log was appended to, not replaced.
  EXPECT_TRUE(after.startsWith(before));
  EXPECT_GT(after.size(), before.size());
  // Puts the log back as it was: removed if it did not exist before, otherwise rewritten with its
  // old bytes.
  if (before.isEmpty()) QFile::remove(programLog);
  else if (log.open(QIODevice::WriteOnly | QIODevice::Truncate)) log.write(before);

  // The update component's settings.
  EXPECT_EQ(used.controlFileUrl.toString(), velmor::site::kUpdateControlFile);
  // The path is checked on its own as well as the full address.
  EXPECT_EQ(used.controlFileUrl.path(), "/updates/velmorcallsupdate.INF");
  EXPECT_EQ(used.agent, "TWebUpdate");
  EXPECT_EQ(used.logFileName, "WUPDATE.LOG");
  EXPECT_EQ(used.tempDirectory, ".");
  EXPECT_EQ(used.signature, "WebUpdate");
  EXPECT_EQ(used.dateFormat, "dd/mm/yyyy");
  EXPECT_EQ(used.dateSeparator, '/');
  EXPECT_EQ(used.timeFormat, "hh:nn");
  EXPECT_EQ(used.timeSeparator, ':');
}

TEST_F(HelpMenuTest, SpellCheckCorrectsDetailsThenActionsAndPostsTheCall) {
  addCall({1});
  start();
  // Skipped without a dictionary; the next check makes sure the dictionary agrees on the two words
  // the test relies on.
  if (!Addict().isLoaded()) GTEST_SKIP() << "no hunspell dictionary is installed";
  ASSERT_TRUE(Addict().isCorrect("printer") && !Addict().isCorrect("prnter"));
  fmmain->eDetails->setEditText("The prnter jams");
  fmmain->eActions->setEditText("Sent a tecnician");
  // The typed text is handed to the dataset and posted, so the spell check starts from a stored
  // call with two misspelt words.
  dm->dscalls.handOverPendingText();
  dm->dbcalls.post();

  // Answers each word the dialog offers with its correction, in the order offered.
  const std::map<QString, QString> corrections = {{"prnter", "printer"}, {"tecnician", "technician"}};
  QStringList offered;
  // An interval of 0 fires on each pass of events, including inside the dialog's modal loop, so
  // each offered word gets an answer. A word not in the map is changed to itself.
  QTimer presser;
  QObject::connect(&presser, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<velmor::spell::SpellCheckDialog*>(QApplication::activeModalWidget());
    // Extra timeouts with no dialog, or with a finished one, do nothing.
    if (!dialog || dialog->finished()) return;
    const QString word = dialog->wordLabel()->text();
    offered << word;
    dialog->changeTo()->setText(corrections.count(word) ? corrections.at(word) : word);
    dialog->changeButton()->click();
  });
  presser.start(0);
  Messages::clearShown();
  fmmain->TBItem2Click();
  presser.stop();

  // The order proves details are checked before actions.
  EXPECT_EQ(offered, (QStringList{"prnter", "tecnician"}));
  EXPECT_EQ(Messages::shownTexts(), QStringList{velmor::spell::kCheckCompleteText});
  EXPECT_EQ(dm->dbcalls.state(), TableComponent::State::Browse) << "the corrected call is posted";
  EXPECT_EQ(dm->dbcalls.fieldByName("DDetails").asString(), "The printer jams");
  EXPECT_EQ(dm->dbcalls.fieldByName("DActions").asString(), "Sent a technician");

  // A clean call: nothing to post, no dialog.
  offered.clear();
  // The second run is on the corrected call, so no word may be offered and nothing is left to
  // post.
  presser.start(0);
  fmmain->TBItem2Click();
  presser.stop();
  EXPECT_TRUE(offered.isEmpty());
  EXPECT_FALSE(dm->dbcalls.modified());
}

TEST_F(HelpMenuTest, SpellItemsStayHiddenAndConfigurationChoosesTheDictionary) {
  start();
  hideMainWindow();
  // Hiding and showing again runs the window's set-up a second time; the spell items must stay
  // hidden after that too.
  showMainWindow();  // a second set-up
  EXPECT_FALSE(fmmain->TBItem2->isVisible());
  EXPECT_FALSE(fmmain->TBItem2->isEnabled());
  EXPECT_FALSE(fmmain->TBItem1->isVisible());

  const std::vector<velmor::spell::Dictionary> installed = velmor::spell::availableDictionaries();
  if (installed.empty()) GTEST_SKIP() << "no hunspell dictionary is installed";
  const velmor::spell::Dictionary before = Addict().dictionary();
  // Picks a dictionary other than the one in use when there is one. For example, installed {A, B}
  // with A in use gives 1; installed {A} alone gives 0, so A is chosen again.
  const int other = installed.size() > 1 && installed[0] == before ? 1 : 0;
  QString offeredChoice;
  // The configuration dialog runs modally, so it is answered from inside its loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<velmor::spell::SpellConfigDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    offeredChoice = dialog->dictionaries()->currentText();
    dialog->dictionaries()->setCurrentIndex(other);
    dialog->buttons()->button(QDialogButtonBox::Ok)->click();
  });
  fmmain->TBItem1Click();
  EXPECT_EQ(offeredChoice, before.name) << "the dictionary in use is the one chosen";
  EXPECT_EQ(Addict().dictionary(), installed[other]);
  // Loads the default dictionary again so the choice made here does not carry into later tests.
  Addict().loadDefault();
}

#include "helpmenu_test.moc"
