// The update wizard: its caption, a run from the first page to Finish, and Check for
// Upgrades writing the log into the program's folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include "testserver.h"
#include "webupdate/updatewizard.h"

using namespace velmor::webupdate;

namespace {

// Texts of all items in the list widget, in display order.
QStringList lines(QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// Runs in a temporary current folder, restored afterwards.
class Wizard : public testing::Test {
 protected:
  // The run logs into the current folder. The last test checks that checkForUpdates does not leave
  // a log in dir_.
  void SetUp() override {
    previous_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
  }
  void TearDown() override { QDir::setCurrent(previous_); }
  QTemporaryDir dir_;
  QString previous_;
};

}  // namespace

TEST_F(Wizard, CaptionIsInstallingUpdatesInBoldTwelvePixelVerdana) {
  UpdateWizard wizard{UpdateSettings{}};
  EXPECT_EQ(wizard.windowTitle(), "Installing Updates");
  EXPECT_EQ(wizard.caption()->text(), "Installing Updates");
  const QFont font = wizard.caption()->font();
  EXPECT_EQ(font.family(), "Verdana");
  EXPECT_EQ(font.pixelSize(), 12);
  EXPECT_TRUE(font.bold());
}

TEST_F(Wizard, NextRunsTheUpdateAndReportsEachFileThenFinishCloses) {
  TestServer server;
  // The entry's size, 3, matches the served "new". Its digest and signature have the right lengths
  // (32 and 64 bytes) but were made by no key, so the run must refuse the entry as unsigned.
  server.route("/u.INF", Route{"[update]\nsignature=WebUpdate\n[prog]\nurl=/p\ndate=14/12/2026\n"
                               "time=09:30\nsize=3\nsha256=" + QByteArray(32, 'd').toHex() + "\ned25519=" +
                               QByteArray(64, 's').toBase64() + "\n"});
  server.route("/p", Route{"new"});
  UpdateSettings settings;
  settings.controlFileUrl = server.url("/u.INF");
  // A key of the right length that the entry's signature cannot verify against.
  settings.makerPublicKey = QByteArray(32, 'k');
  UpdateWizard wizard(settings);
  wizard.show();
  EXPECT_EQ(wizard.page(), 0);

  QSignalSpy finished(&wizard.update(), &WebUpdate::finished);
  // Next starts the wizard's update and moves to page 1. Finish stays disabled until finished is
  // emitted.
  wizard.nextButton()->click();
  EXPECT_EQ(wizard.page(), 1);
  EXPECT_FALSE(wizard.nextButton()->isEnabled()) << "no Finish while the update runs";
  ASSERT_TRUE(finished.wait(20000));
  EXPECT_TRUE(lines(wizard.report()).contains("prog: the maker's signature does not cover this name, date, size and digest"));
  EXPECT_FALSE(QFile::exists(dir_.filePath("prog")));
  EXPECT_TRUE(wizard.nextButton()->isEnabled());
  // After the run, Next has become Finish; the "&" marks the mnemonic letter.
  EXPECT_EQ(wizard.nextButton()->text(), "&Finish");
  wizard.nextButton()->click();
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
  EXPECT_FALSE(wizard.isVisible());
}

TEST_F(Wizard, CheckForUpdatesWritesTheLogIntoTheProgramsFolder) {
  // The program's existing log is read first, so the test can check that new text is appended and
  // then put the old content back.
  const QString programLog = QDir(QCoreApplication::applicationDirPath()).filePath("WUPDATE.LOG");
  QFile existing(programLog);
  const QByteArray before = existing.open(QIODevice::ReadOnly) ? existing.readAll() : QByteArray();
  existing.close();

  bool sawWizard = false;
  // A zero-time single shot runs once the event loop turns, here inside checkForUpdates while the
  // modal wizard is open. It clicks Next and then Finish to close the wizard.
  QTimer::singleShot(0, [&] {
    auto* wizard = qobject_cast<UpdateWizard*>(QApplication::activeModalWidget());
    if (!wizard) return;
    sawWizard = true;
    wizard->nextButton()->click();  // without a key the run ends at once
    wizard->nextButton()->click();
  });
  // Default settings carry no maker's key, so the run ends at once with that message.
  checkForUpdates(nullptr, UpdateSettings{});
  EXPECT_TRUE(sawWizard);
  // checkForUpdates leaves the application's folder as the current one; TearDown restores the
  // original folder afterwards.
  EXPECT_EQ(QDir::currentPath(), QDir(QCoreApplication::applicationDirPath()).absolutePath());
  EXPECT_FALSE(QFile::exists(dir_.filePath("WUPDATE.LOG")));

  QFile log(programLog);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray after = log.readAll();
  log.close();
  // The earlier content is kept at the start of the file, and only the new part is searched for
  // the message.
  EXPECT_TRUE(after.startsWith(before));
  EXPECT_TRUE(after.mid(before.size()).contains("no key of the maker"));
  // Leave the program's folder as it was.
  if (before.isEmpty()) QFile::remove(programLog);
  else if (log.open(QIODevice::WriteOnly | QIODevice::Truncate)) log.write(before);
}
