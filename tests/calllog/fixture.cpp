/*
 * Implements the CallLogTest fixture, which gives each case a data folder under a temporary
 * directory, redirects settings there and scripts message boxes so none waits for input. A case
 * calls makeFolder before createProgram, then showMainWindow, which runs the set-up and returns
 * the box texts shown during it. The engine helpers open tables by path, apart from the program's
 * own cursors. TearDown destroys the program objects, then releases any table held by the helper
 * process.
 */
#include "fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

#include "core/messages.h"
#include "program.h"
#include "udm.h"
#include "umain.h"

using namespace velmor;

void CallLogTest::SetUp() {
  QApplication::setApplicationName("Quorrin");
  Messages::setScripted(true);
  Messages::clearShown();
  // Only the path is set here; the folder itself is created by makeFolder.
  folder_ = dir_.path() + "/data";
  // Values kept under the product key (the window position) stay in the test's folder.
  for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, dir_.path() + "/settings");
}

void CallLogTest::TearDown() {
  destroyApplicationObjects();
  releaseHeldTable();
  Messages::clearShown();
}

void CallLogTest::makeFolder(calllog::DataVersion version) {
  table::Status s = calllog::createDataFolder(folder_.toStdString(), version);
  ASSERT_TRUE(s.isOk()) << s.message();
}

std::string CallLogTest::tablePath(const std::string& file) const {
  return folder_.toStdString() + "/" + file;
}

void CallLogTest::createProgram(bool resolvableAlias) {
  createApplicationObjects();
  if (resolvableAlias) {
    dm->AdsConnection1.setConnectPath(folder_);
  } else {
    // Both search paths point at files the fixture never creates, so the alias has nowhere to
    // resolve.
    data::AdsIniSearch nowhere;
    nowhere.adsiniPath = dir_.path() + "/no-such-folder";
    nowhere.systemFile = dir_.path() + "/no-ads.ini";
    dm->AdsConnection1.setAdsIniSearch(nowhere);
  }
}

QStringList CallLogTest::showMainWindow() {
  // Cleared first so the returned list holds only the boxes shown while the window opens.
  Messages::clearShown();
  fmmain->show();
  QApplication::processEvents();
  return Messages::shownTexts();
}

void CallLogTest::hideMainWindow() {
  fmmain->hide();
  QApplication::processEvents();
}

void CallLogTest::appendRow(const std::string& file, const table::Record& row) {
  auto t = table::Table::open(tablePath(file));
  ASSERT_TRUE(t.isOk()) << t.status().message();
  auto id = (*t)->append(row);
  ASSERT_TRUE(id.isOk()) << id.status().message();
}

QString CallLogTest::storedVersion() {
  auto t = table::Table::open(tablePath("sys.adt"));
  // A failure comes back as text in angle brackets, so a comparison prints the reason instead of
  // dereferencing a failed open.
  if (!t) return "<" + QString::fromStdString(t.status().message()) + ">";
  auto first = (*t)->first(-1);
  if (!first) return "<no row>";
  auto row = (*t)->read(*first);
  return QString::fromStdString(row.value()[(*t)->fieldIndex("qversion")].text());
}

QByteArray CallLogTest::folderBytes() const {
  QByteArray all;
  QDir d(folder_);
  for (const QString& name : d.entryList(QDir::Files, QDir::Name)) {
    QFile f(d.filePath(name));
    f.open(QIODevice::ReadOnly);
    // Each file adds its name, a zero byte, then its contents. Files are sorted by name, so two
    // snapshots compare byte for byte.
    all += name.toUtf8() + '\0' + f.readAll();
  }
  return all;
}

void CallLogTest::holdTableInAnotherProcess(const std::string& file) {
  holder_ = std::make_unique<QProcess>();
  holder_->start(HOLDTABLE_PROGRAM, {QString::fromStdString(tablePath(file))});
  ASSERT_TRUE(holder_->waitForStarted());
  // Waits up to 10 s for output; the "open" line confirms the table is held before the case goes
  // on.
  ASSERT_TRUE(holder_->waitForReadyRead(10000)) << holder_->readAllStandardError().toStdString();
  ASSERT_EQ(holder_->readLine().trimmed(), "open");
}

void CallLogTest::releaseHeldTable() {
  // Does nothing when no table is held, so TearDown can always call it.
  if (!holder_) return;
  holder_->closeWriteChannel();
  holder_->waitForFinished(10000);
  holder_.reset();
}
