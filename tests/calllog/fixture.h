#pragma once
// A velmorcall test: a data folder in a temporary directory, the program's windows and
// data module created on it, message boxes scripted.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "calllog/tables.h"
#include "table/table.h"

// The help file of this test program lies beside it, one file for every test process
// that ctest runs at the same time: the cases that put it there, remove it or expect it
// absent hold this turn for their whole run, so they never see each other's file.
class HelpFileTurn {
 public:
  HelpFileTurn() : lock_(QCoreApplication::applicationDirPath() + "/" +
                         QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".help-turn") {
    lock_.setStaleLockTime(0);  // taken over only when its process is gone, however long a case runs
    if (!lock_.tryLock(300000)) ADD_FAILURE() << "the help file turn was not given within 5 minutes";
  }

 private:
  QLockFile lock_;
};

class CallLogTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Lays out the data folder in `version` (call before start()).
  void makeFolder(velmor::calllog::DataVersion version = velmor::calllog::DataVersion::Current);
  std::string tablePath(const std::string& file) const;
  // Creates the windows and the data module on the folder (or on no alias at all).
  void createProgram(bool resolvableAlias = true);
  // Shows the main window, which runs the set-up; returns the texts of the boxes shown.
  QStringList showMainWindow();
  void hideMainWindow();

  // Engine-level helpers on the folder, with the program's tables closed or open.
  void appendRow(const std::string& file, const velmor::table::Record& row);
  QString storedVersion();
  QByteArray folderBytes() const;  // every file's content, for "nothing written"

  // Holds a table open in a second process until releaseHeldTable().
  void holdTableInAnotherProcess(const std::string& file);
  void releaseHeldTable();

  QTemporaryDir dir_;
  QString folder_;
  std::unique_ptr<QProcess> holder_;
};
