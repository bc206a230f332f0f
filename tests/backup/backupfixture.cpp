/*
 * Sets up and tears down the shared environment for the backup tests, and provides the helpers
 * that build archives and read them back. SetUp makes a temporary root with a data folder and
 * moves the working folder there. It points every settings path below the root, scripts message
 * boxes and file dialogs, and writes an ads.ini alias for the data folder. All of this must happen
 * before a window is opened. craftArchive builds archives entry by entry with libzip, and
 * inspectZip turns a python3 script's JSON report into a ZipInspection. backup and restore drive
 * an opened TfmBack by filling its archive field and triggering its actions.
 */
#include "backupfixture.h"

#include <zip.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "backup/fieldedits.h"
#include "backup/filedialogs.h"
#include "core/messages.h"

QStringList ZipInspection::names() const {
  QStringList result;
  for (const auto& e : entries) result << e.name;
  return result;
}

ZipInspection inspectZip(const QString& path) {
  QProcess python;
  // Runs the script under python3 and waits up to 60 seconds. A non-zero exit records a non-fatal
  // failure and returns an empty inspection, so callers then see no entries.
  python.start("python3", {INSPECT_ZIP_SCRIPT, path});
  python.waitForFinished(60000);
  ZipInspection result;
  if (python.exitCode() != 0) {
    ADD_FAILURE() << "zipfile cannot read " << path.toStdString() << ": "
                  << python.readAllStandardError().toStdString();
    return result;
  }
  // The script's "bad" is the first entry that failed its check. Each entry's "time" is six
  // numbers (year, month, day, hour, minute, second), in the order the QDate and QTime
  // constructors take them.
  const QJsonObject json = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  result.firstBadEntry = json["bad"].toString();
  result.comment = json["comment"].toString();
  result.zip64 = json["zip64"].toBool();
  for (const auto& value : json["entries"].toArray()) {
    const QJsonObject e = value.toObject();
    const QJsonArray t = e["time"].toArray();
    // attr is read as a double because external attributes carry the Unix mode in their top 16
    // bits. Such values can exceed the int range, where toInt would give 0.
    result.entries.push_back({e["name"].toString(), e["flags"].toInt(), e["method"].toInt(),
                              e["system"].toInt(), quint32(e["attr"].toDouble()),
                              QDateTime(QDate(t[0].toInt(), t[1].toInt(), t[2].toInt()),
                                        QTime(t[3].toInt(), t[4].toInt(), t[5].toInt())),
                              e["zip64"].toBool()});
  }
  return result;
}

int runTool(const QString& program, const QStringList& arguments, const QString& folder) {
  QProcess tool;
  // An empty folder leaves the tool in the current folder, which is the temporary root after
  // SetUp.
  if (!folder.isEmpty()) tool.setWorkingDirectory(folder);
  tool.start(program, arguments);
  // A tool that cannot start, runs past 60 seconds or crashes all give -1.
  if (!tool.waitForFinished(60000)) return -1;
  return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

void craftArchive(const QString& path, const std::vector<CraftedEntry>& entries) {
  int code = 0;
  // ZIP_TRUNCATE starts from an empty archive even when the file exists, so a test can recraft the
  // same path on every pass of a loop.
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  // A fatal assertion here returns only from craftArchive; the calling test goes on with the
  // failure recorded.
  ASSERT_NE(archive, nullptr);
  for (const auto& entry : entries) {
    const QByteArray name = entry.name.toUtf8();
    zip_int64_t index = -1;
    if (entry.kind == CraftedEntry::Folder) {
      // ZIP_FL_ENC_RAW keeps name bytes as given, so names such as "../escaped.adt" or backslash
      // paths reach the archive unaltered.
      index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_RAW);
    } else {
      // The archive frees the copy once it has written it.
      void* copy = std::malloc(size_t(std::max<qsizetype>(entry.content.size(), 1)));
      // The buffer has at least one byte, so empty content still gets a real allocation (malloc(0)
      // may return null); memcpy then copies nothing.
      std::memcpy(copy, entry.content.constData(), size_t(entry.content.size()));
      zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(entry.content.size()), 1);
      index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_RAW);
      // A stored entry keeps its compressed and uncompressed sizes equal to the content size, for
      // example 4096 for a 4096-byte file.
      zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    // A negative index means the add failed; zip_strerror gives the reason.
    ASSERT_GE(index, 0) << zip_strerror(archive);
    if (entry.kind == CraftedEntry::Link) {
      // The Unix mode sits in the upper 16 bits of the external attributes. S_IFLNK with 0777
      // marks the entry as a symbolic link whose data, the entry's content, is the link target.
      zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                       zip_uint32_t(S_IFLNK | 0777) << 16);
    }
  }
  // Nothing reaches the disk before zip_close writes the archive.
  ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

void BackupFixture::SetUp() {
  ASSERT_TRUE(root_.isValid());
  ASSERT_TRUE(QDir().mkpath(data()));
  // The previous folder is kept so TearDown can leave the temporary root before it is removed with
  // the fixture.
  savedCurrent_ = QDir::currentPath();
  QDir::setCurrent(root());  // relative archive names land here, not in the build folder
  // Both settings formats in both scopes point below the root, so whatever a window stores lands
  // in this test's folder and starts empty.
  for (auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, inRoot("settings/user"));
    QSettings::setPath(format, QSettings::SystemScope, inRoot("settings/system"));
  }
  QApplication::setApplicationName("Velmor Data Backup/Restore Program");
  // Scripted boxes and dialogs record what would be shown and take answers the tests queue,
  // instead of waiting for a user. Clearing drops anything left over from an earlier test.
  velmor::Messages::setScripted(true);
  velmor::Messages::clearShown();
  velmor::backup::FileDialogs::setScripted(true);
  velmor::backup::FileDialogs::clear();
  // Each test starts with ads.ini naming the data folder followed by ";A".
  writeAlias(data() + ";A");
}

// The working folder is restored before the permissions walk.
void BackupFixture::TearDown() {
  QDir::setCurrent(savedCurrent_);
  // Read-only files and folders must not keep the temporary folder from going away.
  QDirIterator it(root(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) ::chmod(QFile::encodeName(it.next()).constData(), 0755);
}

void BackupFixture::writeFile(const QString& path, const QByteArray& content) {
  // The result of mkpath is not checked; a folder that cannot be made shows up as the failed open
  // below.
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(content);
}

void BackupFixture::write(const QString& name, const QByteArray& content, const QDateTime& modified) {
  writeFile(inData(name), content);
  // An invalid (default) time keeps the time the write left. setFileTime needs an open file, so
  // the file is opened a second time.
  if (modified.isValid()) {
    QFile file(inData(name));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(modified, QFileDevice::FileModificationTime);
  }
}

QByteArray BackupFixture::read(const QString& path) {
  QFile file(path);
  // A missing file reads as "<missing>" rather than as empty bytes, so a comparison with expected
  // content fails with a visible cause.
  if (!file.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
  return file.readAll();
}

QStringList BackupFixture::filesUnder(const QString& folder) {
  QStringList result;
  // Hidden and System add dot files and, on Unix, special files and broken links. Sorting lets
  // tests compare lists whatever the directory order.
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) result << QDir(folder).relativeFilePath(it.next());
  result.sort();
  return result;
}

void BackupFixture::writeAlias(const QString& value) {
  // Replaces the whole ads.ini with one [Databases] section, CRLF line ends and Version 0.
  writeFile(adsIni(), "[Databases]\r\nvelmorcalls=" + value.toUtf8() + "\r\nVersion=0\r\n");
}

std::unique_ptr<TfmBack> BackupFixture::openWindow(const QString& argument,
                                                  velmor::backup::InUseCheck inUse) {
  auto window = std::make_unique<TfmBack>(argument, adsIni(), std::move(inUse));
  window->show();
  // processEvents lets the events queued by show() run before the test touches the widgets.
  QApplication::processEvents();
  return window;
}

void BackupFixture::backup(TfmBack& window, const QString& archive) {
  // The archive name goes into the field before the action is triggered; tests check the results
  // as soon as trigger() returns.
  window.efilelocation->setText(archive);
  window.BackupArchivefiles1->trigger();
}

void BackupFixture::restore(TfmBack& window, const QString& archive) {
  window.efilelocation->setText(archive);
  window.RestoreSavedfiles1->trigger();
}
