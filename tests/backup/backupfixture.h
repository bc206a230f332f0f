#pragma once
// A data folder in a temporary place, an ads.ini naming it, the product key pointed at
// the same place, and the verbs the backup tests need: write and read files, open the
// window, craft archives with libzip, and look at archives through Python's zipfile and
// Info-ZIP's unzip.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <vector>

#include "backup/ubck.h"

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(", ").toStdString() << '}'; }

struct ZipEntryInfo {
  QString name;
  int flags = 0;
  int method = 0;
  int system = 0;
  quint32 attributes = 0;
  QDateTime time;
  bool zip64 = false;
};

struct ZipInspection {
  QString firstBadEntry;  // empty when every entry passes its check
  QString comment;
  bool zip64 = false;
  std::vector<ZipEntryInfo> entries;
  QStringList names() const;
};

// Python's zipfile reads the archive and tests every entry; fails the test when it
// cannot read the archive at all.
ZipInspection inspectZip(const QString& path);
// Exit code of a tool run in `folder` (-1 when it cannot be started).
int runTool(const QString& program, const QStringList& arguments, const QString& folder = {});

struct CraftedEntry {
  enum Kind { File, Link, Folder };
  QString name;
  QByteArray content;  // a link's target for Link
  Kind kind = File;
};
// Writes an archive holding exactly these entries, stored uncompressed, names as given.
void craftArchive(const QString& path, const std::vector<CraftedEntry>& entries);

class BackupFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString root() const { return root_.path(); }
  QString data() const { return root() + "/data"; }
  QString inRoot(const QString& name) const { return root() + '/' + name; }
  QString inData(const QString& name) const { return data() + '/' + name; }

  // Writes a file below the data folder (creating folders), with an optional time stamp.
  void write(const QString& name, const QByteArray& content, const QDateTime& modified = {});
  static void writeFile(const QString& path, const QByteArray& content);
  static QByteArray read(const QString& path);
  QByteArray readData(const QString& name) const { return read(inData(name)); }
  // Every file below `folder`, relative, sorted.
  static QStringList filesUnder(const QString& folder);

  void writeAlias(const QString& value);
  QString adsIni() const { return inRoot("ads.ini"); }

  // A shown window over ads.ini, with its stored settings loaded.
  std::unique_ptr<TfmBack> openWindow(const QString& argument = {},
                                      velmor::backup::InUseCheck inUse = {});
  // Runs a backup or restore of `archive` through the window's buttons.
  static void backup(TfmBack& window, const QString& archive);
  static void restore(TfmBack& window, const QString& archive);

 private:
  // An explicit template: the application title holds a "/".
  QTemporaryDir root_{QDir::tempPath() + "/velmor-backup-XXXXXX"};
  QString savedCurrent_;
};
