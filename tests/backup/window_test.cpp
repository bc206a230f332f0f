// The backup and restore window, driven offscreen through its buttons and menu items.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <sys/stat.h>

#include "backup/fieldedits.h"
#include "backup/filedialogs.h"
#include "backupfixture.h"
#include "core/messages.h"
#include "inifile/inifile.h"

using velmor::Answer;
using velmor::BoxKind;
using velmor::Messages;
using velmor::backup::FileDialogs;

namespace {

// The whole text, with its two spaces, is compared for each kind of archive that cannot be
// restored.
const QString kMissingArchive = "Files do not exist in this folder.  Try again.";

// The File menu as shown: item texts, "-" for a separator.
QStringList fileMenu(TfmBack& window) {
  // Only visible actions count; the File menu is taken as the first menu on the menu bar.
  QStringList shown;
  for (QAction* a : window.menuBar()->actions()[0]->menu()->actions()) {
    if (a->isVisible()) shown << (a->isSeparator() ? QString("-") : a->text());
  }
  return shown;
}

int questionsAsked() {
  int n = 0;
  for (const auto& box : Messages::shown()) n += box.kind == BoxKind::Question;
  return n;
}

}  // namespace

class WindowTest : public BackupFixture {};

TEST_F(WindowTest, ArgumentChoosesTheOfferedFunctions) {
  struct Case {
    const char* argument;
    bool backup;
    bool restore;
  };
  // Only "B" and "R" exactly restrict the window; lowercase "b", "Backup" and an empty argument
  // offer both functions.
  const Case cases[] = {{"B", true, false}, {"R", false, true}, {"b", true, true},
                        {"Backup", true, true}, {"", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    auto window = openWindow(c.argument);
    EXPECT_EQ(window->btnBackup->isVisible(), c.backup);
    EXPECT_EQ(window->btnRestore->isVisible(), c.restore);
    EXPECT_TRUE(window->btnExit->isVisible());
    QStringList menu;
    if (c.backup) menu << "Backup/Archive files";
    // A separator sits between the two items only when both are offered, and one always comes
    // before Exit.
    if (c.backup && c.restore) menu << "-";
    if (c.restore) menu << "Restore Saved files";
    menu << "-" << "Exit";
    EXPECT_EQ(fileMenu(*window), menu);
  }
}

TEST_F(WindowTest, DataFolderFieldShowsTheAliasWithoutItsSuffix) {
  struct Case {
    const char* alias;
    const char* shown;
  };
  // Trailing blanks are removed and then two characters are cut off. "/srv/velmor/data;A \t"
  // becomes "/srv/velmor/data", and an alias without ";A" loses its last two letters, so
  // "/srv/velmor/data" becomes "/srv/velmor/da".
  const Case cases[] = {{"/srv/velmor/data;A", "/srv/velmor/data"},
                        {"/srv/velmor/data", "/srv/velmor/da"},
                        {"/srv/velmor/data;A   ", "/srv/velmor/data"},
                        {"/srv/velmor/data;A \t", "/srv/velmor/data"},
                        {";A", ""},
                        {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    writeAlias(c.alias);
    EXPECT_EQ(openWindow()->pathFrom->text(), QString(c.shown));
  }
  // With no ads.ini at all, the field is empty.
  QFile::remove(adsIni());
  EXPECT_EQ(openWindow()->pathFrom->text(), "");
}

TEST_F(WindowTest, CloseWritesBackTheAliasAsReadWhateverWasTyped) {
  // Version 3 and an [Other] section show what closing rewrites and what it leaves alone.
  writeFile(adsIni(), "[Other]\nkeep=1\n[Databases]\nvelmorcalls=/srv/data;A\nVersion=3\n");
  auto window = openWindow();
  window->pathFrom->setText("/somewhere/else");
  // The typed folder is not saved: the alias goes back exactly as read, Version becomes 0 and the
  // other section survives.
  window->Exit1->trigger();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(velmor::ini::readString(adsIni(), "Databases", "velmorcalls"), "/srv/data;A");
  EXPECT_EQ(velmor::ini::readInteger(adsIni(), "Databases", "Version", -1), 0);
  EXPECT_EQ(velmor::ini::readString(adsIni(), "Other", "keep"), "1");

  QFile::remove(adsIni());
  openWindow()->btnExit->click();
  EXPECT_EQ(velmor::ini::readString(adsIni(), "Databases", "velmorcalls", "<none>"), "");
  EXPECT_EQ(velmor::ini::readInteger(adsIni(), "Databases", "Version", -1), 0);
}

// Enter presses the focused button as Space does, in this main window too.
TEST_F(WindowTest, EnterPressesTheFocusedButton) {
  auto window = openWindow();
  // The window must be active for the key click to reach the focused button.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->btnExit->setFocus();
  QTest::keyClick(window->btnExit, Qt::Key_Return);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowTest, BackupRunsThroughToCompletionAndStoresSubfolders) {
  write("calls.adt", "calls");
  write("sub/old.adt", "older calls");
  auto window = openWindow();
  // The progress bar and label stay hidden until an operation runs, and afterwards stay visible at
  // 100.
  EXPECT_FALSE(window->Progress->isVisible());
  EXPECT_FALSE(window->lblprogress->isVisible());
  backup(*window, inRoot("callfiles.zip"));

  EXPECT_TRUE(Messages::shown().empty()) << Messages::shownTexts().join("|").toStdString();
  EXPECT_EQ(inspectZip(inRoot("callfiles.zip")).names(), (QStringList{"calls.adt", "sub/old.adt"}));
  EXPECT_TRUE(window->Progress->isVisible());
  EXPECT_EQ(window->Progress->value(), 100);
  EXPECT_EQ(window->lblprogress->text(), "Backup Completed - Click Exit");
  EXPECT_TRUE(window->btnExit->isEnabled());
  EXPECT_TRUE(window->btnRestore->isEnabled());
  // A finished backup moves the focus to Exit.
  EXPECT_EQ(window->focusWidget(), window->btnExit);

  // Removing the whole data folder shows that restore recreates subfolders.
  QDir(data()).removeRecursively();
  restore(*window, inRoot("callfiles.zip"));
  EXPECT_EQ(filesUnder(data()), (QStringList{"calls.adt", "sub/old.adt"}));
  EXPECT_EQ(readData("sub/old.adt"), "older calls");
  EXPECT_EQ(window->lblprogress->text(), "Restore Completed - Click Exit");
  EXPECT_EQ(window->Progress->value(), 100);
}

TEST_F(WindowTest, SecondBackupToOneNameReplacesTheFirstWhole) {
  write("calls.adt", "calls");
  write("gone.adt", "dropped before the second run");
  auto window = openWindow();
  backup(*window, inRoot("callfiles.zip"));
  // Between runs one file is removed and another added. The second archive lists exactly the
  // current files, so nothing from the first is kept.
  QFile::remove(inData("gone.adt"));
  write("new.adi", "index");
  backup(*window, inRoot("callfiles.zip"));
  EXPECT_EQ(inspectZip(inRoot("callfiles.zip")).names(), (QStringList{"calls.adt", "new.adi"}));
}

TEST_F(WindowTest, ArchiveInsideTheDataFolderNeverHoldsItself) {
  write("calls.adt", "calls");
  auto window = openWindow();
  // A name that one of the masks matches is the case that could go wrong.
  for (const char* name : {"callfiles.zip", "archive.adt", "sub/archive.adi"}) {
    SCOPED_TRACE(name);
    QDir().mkpath(QFileInfo(inData(name)).path());
    // Backing up twice means the second run finds the first archive inside the folder being
    // archived.
    backup(*window, inData(name));
    backup(*window, inData(name));
    const QStringList names = inspectZip(inData(name)).names();
    // The archive's own name must be absent while the data file is present.
    EXPECT_FALSE(names.contains(name));
    EXPECT_TRUE(names.contains("calls.adt"));
  }
}

TEST_F(WindowTest, EmptyDataFolderFieldWorksInTheWorkingFolder) {
  const QString working = inRoot("working");
  writeFile(working + "/here.adt", "in the working folder");
  // The current folder changes only after write() has put calls.adt into the data folder, so
  // here.adt alone sits in the working folder.
  QDir::setCurrent(working);
  write("calls.adt", "in the data folder");
  writeAlias("");
  auto window = openWindow();
  ASSERT_EQ(window->pathFrom->text(), "");
  // With an empty alias, the data folder and the relative archive name both resolve against the
  // working folder, so only here.adt is archived.
  backup(*window, "callfiles.zip");  // relative: the working folder too
  EXPECT_EQ(inspectZip(working + "/callfiles.zip").names(), QStringList{"here.adt"});
  // The dialog's start folder falls back to the design folder.
  EXPECT_EQ(window->efilelocation->initialDir(), "C:\\Program Files\\Quorrin\\data");

  QFile::remove(working + "/here.adt");
  // The restore must put here.adt back in the working folder.
  restore(*window, "callfiles.zip");
  EXPECT_EQ(read(working + "/here.adt"), "in the working folder");
}

TEST_F(WindowTest, BackupOfAMissingFolderStopsWithAnErrorAndWritesNothing) {
  writeAlias(inRoot("no-such-folder") + ";A");
  auto window = openWindow();
  // The alias names a folder that does not exist, which must give one error box naming it and no
  // archive.
  backup(*window, inRoot("callfiles.zip"));
  ASSERT_EQ(Messages::shown().size(), 1u);
  EXPECT_EQ(Messages::shown()[0].kind, BoxKind::ErrorBox);
  EXPECT_TRUE(Messages::shown()[0].text.contains("no-such-folder"));
  EXPECT_FALSE(QFileInfo::exists(inRoot("callfiles.zip")));
  // Nothing goes on any more: no progress display, and the buttons work again.
  EXPECT_TRUE(window->btnExit->isEnabled());
  EXPECT_TRUE(window->btnRestore->isEnabled());
  EXPECT_FALSE(window->Progress->isVisible());
  EXPECT_FALSE(window->lblprogress->isVisible());
}

TEST_F(WindowTest, TableHeldOpenStopsTheBackupWithItsName) {
  write("calls.adt", "calls");
  write("users.adt", "users");
  // Only users.adt is reported in use; calls.adt is free, yet no archive is made at all.
  auto window = openWindow({}, [&](const QString& path) { return path == inData("users.adt"); });
  backup(*window, inRoot("callfiles.zip"));
  ASSERT_EQ(Messages::shown().size(), 1u);
  EXPECT_EQ(Messages::shown()[0].kind, BoxKind::ErrorBox);
  EXPECT_TRUE(Messages::shown()[0].text.contains(inData("users.adt")));
  EXPECT_FALSE(QFileInfo::exists(inRoot("callfiles.zip")));
}

TEST_F(WindowTest, RestoreOfAMissingOrForeignArchiveShowsTheBoxAndCreatesNothing) {
  writeFile(inRoot("not-a-zip.zip"), "plain text");
  writeAlias(inRoot("fresh") + ";A");
  // An absent file, a file that is not a zip and an empty field each give the same single box of
  // kind Error, not ErrorBox.
  for (const char* name : {"missing.zip", "not-a-zip.zip", ""}) {
    SCOPED_TRACE(name);
    Messages::clearShown();
    auto window = openWindow();
    restore(*window, QString(name).isEmpty() ? QString() : inRoot(name));
    ASSERT_EQ(Messages::shown().size(), 1u);
    EXPECT_EQ(Messages::shown()[0].kind, BoxKind::Error);
    EXPECT_EQ(Messages::shown()[0].text, kMissingArchive);
    // Neither the data folder nor the missing archive is created by the attempt.
    EXPECT_FALSE(QFileInfo::exists(inRoot("fresh")));
    EXPECT_FALSE(QFileInfo::exists(inRoot("missing.zip")));
    EXPECT_TRUE(window->btnExit->isEnabled());
    EXPECT_TRUE(window->btnBackup->isEnabled());
  }
}

TEST_F(WindowTest, RestoreOverExistingFilesFollowsEachAnswer) {
  struct Case {
    const char* title;
    std::vector<Answer> answers;
    const char* afterwards;  // a, b, c: N for the archive's text, o for the old one
    int questions;
  };
  // Trace of "no, then yes to all": a.adt is asked and kept (o); b.adt is asked and the answer
  // covers c.adt too (N, N). That makes two questions, and d.adt, which did not exist, needs none.
  const Case cases[] = {{"yes, no, yes", {Answer::Yes, Answer::No, Answer::Yes}, "NoN", 3},
                        {"no, then yes to all", {Answer::No, Answer::YesToAll}, "oNN", 2},
                        {"yes to all", {Answer::YesToAll}, "NNN", 1},
                        {"no to all", {Answer::NoToAll}, "ooo", 1},
                        {"yes, then no to all", {Answer::Yes, Answer::NoToAll}, "Noo", 2}};
  // The archive holds a, b, c and d in that order, and the questions follow it, so the first box
  // names a.adt.
  craftArchive(inRoot("new.zip"), {{"a.adt", "new"}, {"b.adt", "new"}, {"c.adt", "new"}, {"d.adt", "new"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Each case resets a, b and c to old, removes d and adds a file the archive lacks.
    for (const char* name : {"a.adt", "b.adt", "c.adt"}) write(name, "old");
    QFile::remove(inData("d.adt"));
    write("left-alone.adt", "not in the archive");
    Messages::clearShown();
    for (Answer a : c.answers) Messages::queueAnswer(a);
    auto window = openWindow();
    restore(*window, inRoot("new.zip"));
    QString afterwards;
    for (const char* name : {"a.adt", "b.adt", "c.adt"}) afterwards += readData(name) == "new" ? 'N' : 'o';
    EXPECT_EQ(afterwards, QString(c.afterwards));
    EXPECT_EQ(questionsAsked(), c.questions);
    EXPECT_EQ(readData("d.adt"), "new");  // a file that did not exist needs no question
    EXPECT_EQ(readData("left-alone.adt"), "not in the archive");
    EXPECT_TRUE(Messages::shown()[0].text.contains(inData("a.adt")));
  }
}

TEST_F(WindowTest, ReadOnlyFileIsKeptWithoutAQuestion) {
  craftArchive(inRoot("new.zip"), {{"sys.adt", "new"}, {"calls.adt", "new"}});
  write("sys.adt", "old");
  write("calls.adt", "old");
  ::chmod(QFile::encodeName(inData("sys.adt")).constData(), 0444);
  // Read-only sys.adt is kept without a question, so the one queued Yes goes to calls.adt.
  Messages::queueAnswer(Answer::Yes);
  auto window = openWindow();
  restore(*window, inRoot("new.zip"));
  EXPECT_EQ(readData("sys.adt"), "old");
  EXPECT_EQ(readData("calls.adt"), "new");
  ASSERT_EQ(questionsAsked(), 1);
  EXPECT_TRUE(Messages::shown()[0].text.contains("calls.adt"));
}

TEST_F(WindowTest, ToAllAnswerHoldsForOneRestoreOnly) {
  craftArchive(inRoot("new.zip"), {{"a.adt", "new"}, {"b.adt", "new"}});
  write("a.adt", "old");
  write("b.adt", "old");
  auto window = openWindow();
  // No to all asks once and keeps both files. The second restore asks again, so the answer did not
  // carry over.
  Messages::queueAnswer(Answer::NoToAll);
  restore(*window, inRoot("new.zip"));
  EXPECT_EQ(questionsAsked(), 1);
  Messages::clearShown();
  Messages::queueAnswer(Answer::YesToAll);
  restore(*window, inRoot("new.zip"));
  EXPECT_EQ(questionsAsked(), 1);
  EXPECT_EQ(readData("a.adt") + readData("b.adt"), "newnew");
}

TEST_F(WindowTest, CraftedEntriesOutsideTheFolderAndLinksAreRefusedAndNamed) {
  const QString absolute = inRoot("absolute.adt");
  // Names that climb out of the folder, absolute paths, a drive letter, a backslash climb and a
  // link entry are all refused. A name whose ".." stays inside resolves to inside.adt, and any
  // extension is extracted.
  craftArchive(inRoot("crafted.zip"),
               {{"../escaped.adt", "evil"},
                {"sub/../../escaped2.adt", "evil"},
                {absolute, "evil"},
                {"C:/drive.adt", "evil"},
                {"..\\backslash.adt", "evil"},
                {"link.adt", inRoot("target.adt").toUtf8(), CraftedEntry::Link},
                {"sub/", "", CraftedEntry::Folder},
                {"sub/../inside.adt", "fine"},
                {"readme.txt", "any name is extracted"},
                {"ok.adt", "fine"}});
  auto window = openWindow();
  restore(*window, inRoot("crafted.zip"));

  EXPECT_EQ(filesUnder(data()), (QStringList{"inside.adt", "ok.adt", "readme.txt"}));
  EXPECT_TRUE(QFileInfo(inData("sub")).isDir());
  EXPECT_EQ(filesUnder(root()).filter("escaped"), QStringList{});
  EXPECT_FALSE(QFileInfo::exists(absolute));
  EXPECT_FALSE(QFileInfo::exists(inData("link.adt")));
  // All refusals are gathered in one Warning box, each name followed by a colon, and the restore
  // still completes.
  ASSERT_EQ(Messages::shown().size(), 1u);
  EXPECT_EQ(Messages::shown()[0].kind, BoxKind::Warning);
  for (const QString& refused : {QString("../escaped.adt"), QString("sub/../../escaped2.adt"), absolute,
                                 QString("C:/drive.adt"), QString("..\\backslash.adt"), QString("link.adt")}) {
    EXPECT_TRUE(Messages::shown()[0].text.contains(refused + ":")) << refused.toStdString();
  }
  EXPECT_EQ(window->lblprogress->text(), "Restore Completed - Click Exit");
}

TEST_F(WindowTest, ArchiveNameAndStartFolderAreKeptForTheNextRun) {
  write("calls.adt", "calls");
  {
    auto window = openWindow();
    // With nothing stored, the field and the start folder take their defaults.
    EXPECT_EQ(window->efilelocation->text(), "callfiles.zip");  // nothing stored yet
    EXPECT_EQ(window->efilelocation->initialDir(), "c:\\Program Files\\Quorrin\\data");
    backup(*window, "callfiles.zip");
    window->close();
  }
  {
    // After a backup, a new window reads back the archive name and has the data folder as its
    // start folder.
    auto window = openWindow();
    EXPECT_EQ(window->efilelocation->text(), "callfiles.zip");
    EXPECT_EQ(window->efilelocation->initialDir(), data());
    // The save dialog opens in the start folder with the field's text as file name; F4
    // opens it as the button does.
    FileDialogs::queueAnswer(inRoot("chosen/other.zip"));
    QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    QApplication::sendEvent(window->efilelocation->lineEdit(), &f4);
    ASSERT_EQ(FileDialogs::requests().size(), 1u);
    EXPECT_EQ(FileDialogs::requests()[0].caption, "Select Backup Archive file Location");
    // The dialog's start path is the start folder joined with the field's text.
    EXPECT_EQ(FileDialogs::requests()[0].startPath, data() + "/callfiles.zip");
    EXPECT_EQ(window->efilelocation->text(), inRoot("chosen/other.zip"));
    // A cancelled dialog keeps the text.
    window->efilelocation->button()->click();
    // A second click with no answer queued must leave the chosen name in the field.
    EXPECT_EQ(window->efilelocation->text(), inRoot("chosen/other.zip"));
  }
  auto window = openWindow();
  EXPECT_EQ(window->efilelocation->text(), inRoot("chosen/other.zip"));
  // The start folder is stored under efilelocation_InitialDir, in the settings that SetUp
  // redirected below the root.
  QSettings key("BrackwynSoft", "Quorrin");
  EXPECT_EQ(key.value("efilelocation_InitialDir").toString(), data());
}

TEST_F(WindowTest, FolderButtonPutsTheChosenFolderIntoTheField) {
  auto window = openWindow();
  FileDialogs::queueAnswer(inRoot("elsewhere"));
  // The folder dialog starts at the data folder field's value, and its answer replaces the field.
  window->pathFrom->button()->click();
  ASSERT_EQ(FileDialogs::requests().size(), 1u);
  EXPECT_EQ(FileDialogs::requests()[0].startPath, data());
  EXPECT_EQ(window->pathFrom->text(), inRoot("elsewhere"));
}

TEST_F(WindowTest, HelpAndAboutShowTheirTexts) {
  auto window = openWindow();
  window->Help2->trigger();
  window->About1->trigger();
  // The texts are compared exactly, line breaks and spacing included.
  EXPECT_EQ(Messages::shownTexts(),
            (QStringList{"Sorry, ther is no Help file associated with this application.  Please \n"
                         "check the Main applications help file for assistance.",
                         "Velmor Data Backup\n  Version 1.00"}));
  EXPECT_EQ(Messages::shown()[0].kind, BoxKind::Information);
  EXPECT_EQ(window->windowTitle(), "Velmor Data System Backup/Restore");
}

TEST_F(WindowTest, ProgressMovesThroughTheStepsOfEachOperation) {
  write("calls.adt", "calls");  // no ini, memo or index files: their steps still count
  auto window = openWindow();
  std::vector<int> positions;
  QObject::connect(window->Progress, &QProgressBar::valueChanged, window.get(),
                   [&](int position) { positions.push_back(position); });
  backup(*window, inRoot("callfiles.zip"));
  // A backup passes through five positions.
  EXPECT_EQ(positions, (std::vector<int>{1, 25, 50, 75, 100}));
  positions.clear();
  restore(*window, inRoot("callfiles.zip"));  // Progress already stands at 100
  // Starting at 100, the restore's step to 1 still changes the value and is recorded; the restore
  // has no 75 step.
  EXPECT_EQ(positions, (std::vector<int>{1, 25, 50, 100}));
}

TEST_F(WindowTest, TabOrderRunsFromTheArchiveNameToExit) {
  auto window = openWindow();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QStringList order;
  // Six presses go once round the five stops and back to the first.
  for (int i = 0; i < 6; ++i) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // The two browse fields take the focus in their line edits.
    order << (focus->objectName().isEmpty() ? focus->parentWidget()->objectName() : focus->objectName());
    QTest::keyClick(focus, Qt::Key_Tab);
  }
  EXPECT_EQ(order, (QStringList{"efilelocation", "pathFrom", "btnBackup", "btnRestore", "btnExit",
                                "efilelocation"}));
}

TEST_F(WindowTest, AdsIniThatCannotBeWrittenShowsTheErrorAndTheWindowStillCloses) {
  writeFile(inRoot("not-a-folder"), "a file where the folder of ads.ini should be");
  const QString unwritable = inRoot("not-a-folder/ads.ini");
  // The window is built directly with its ini path under a plain file, so the folder for ads.ini
  // can never be made.
  TfmBack window({}, unwritable, {});
  window.show();
  QApplication::processEvents();
  // Closing still hides the window and shows one ErrorBox that begins with the unwritable path.
  window.btnExit->click();
  EXPECT_FALSE(window.isVisible());
  ASSERT_EQ(Messages::shown().size(), 1u);
  EXPECT_EQ(Messages::shown()[0].kind, BoxKind::ErrorBox);
  EXPECT_TRUE(Messages::shown()[0].text.startsWith("Unable to write to " + unwritable));
}
