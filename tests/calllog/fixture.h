#pragma once
// A velmorcall test: a data folder in a temporary directory, the program's windows and
// data module created on it, message boxes scripted.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "calllog/tables.h"
#include "table/table.h"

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
