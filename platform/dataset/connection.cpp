// Resolving the Database alias through ads.ini.
#include "dataset/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/errors.h"
#include "inifile/inifile.h"

namespace velmor::data {

namespace {

const QString kIniName = QStringLiteral("ads.ini");

// Empty entries, such as one left by a doubled or trailing separator, are dropped, so QDir("")
// never turns them into the current folder.
QStringList splitFolders(const QString& list, const QRegularExpression& separators) {
  return list.split(separators, Qt::SkipEmptyParts);
}

// The ads.ini in the first of `folders` that holds one; "" when none does.
QString firstIniIn(const QStringList& folders) {
  for (const QString& folder : folders) {
    const QFileInfo candidate(QDir(folder), kIniName);
    // A folder or other non-file named ads.ini does not count; the search goes on to the next
    // folder.
    if (candidate.isFile()) return candidate.absoluteFilePath();
  }
  return {};
}

[[noreturn]] void failAlias(const QString& alias, const QString& reason) {
  throw TableOpenError(
      QStringLiteral("Database alias \"%1\" cannot be resolved: %2").arg(alias, reason).toStdString());
}

}  // namespace

AdsIniSearch AdsIniSearch::fromEnvironment() {
  AdsIniSearch search;
  // A set but empty adsini_path still counts as set: it lists no folders, so the search ends at
  // systemFile.
  if (qEnvironmentVariableIsSet("adsini_path")) search.adsiniPath = qEnvironmentVariable("adsini_path");
  // Without an application object the program folder stays empty and findAdsIni leaves it out.
  if (QCoreApplication::instance()) search.programFolder = QCoreApplication::applicationDirPath();
  search.searchPath = qEnvironmentVariable("PATH");
  return search;
}

QString findAdsIni(const AdsIniSearch& search) {
  QString found;
  if (search.adsiniPath) {
    // Folders listed the Windows way (";") or the Unix way (":").
    found = firstIniIn(splitFolders(*search.adsiniPath, QRegularExpression(QStringLiteral("[;:]"))));
  } else {
    QStringList folders;
    if (!search.programFolder.isEmpty()) folders << search.programFolder;
    // PATH is split only at ':', while adsini_path also accepts ';'.
    folders << splitFolders(search.searchPath, QRegularExpression(QStringLiteral(":")));
    found = firstIniIn(folders);
  }
  // systemFile is returned without checking that it exists; connect() checks it.
  return found.isEmpty() ? search.systemFile : found;
}

Connection::Connection(QString aliasName) : aliasName_(std::move(aliasName)) {}

void Connection::setAliasName(const QString& alias) {
  aliasName_ = alias;
  disconnect();
}

void Connection::setAdsIniSearch(const AdsIniSearch& search) { search_ = search; }

void Connection::setConnectPath(const QString& folder) {
  connectPath_ = folder;
  disconnect();
}

void Connection::connect() {
  if (connected_) return;
  QString folder;
  QString type;
  if (!connectPath_.isEmpty()) {
    folder = connectPath_;
    // A direct folder skips ads.ini entirely and is treated as type A.
    type = QStringLiteral("A");
  } else {
    // Unless setAdsIniSearch was called, the search is rebuilt from the environment at every
    // attempt, so a changed adsini_path or PATH takes effect at the next connect.
    adsIniFile_ = findAdsIni(search_ ? *search_ : AdsIniSearch::fromEnvironment());
    if (!QFileInfo(adsIniFile_).isFile()) failAlias(aliasName_, adsIniFile_ + QStringLiteral(" not found"));
    const QString value = ini::readString(adsIniFile_, QStringLiteral("Databases"), aliasName_);
    if (value.isEmpty())
      failAlias(aliasName_, QStringLiteral("no entry in section [Databases] of ") + adsIniFile_);
    // The table type follows the last ";", so that a folder whose name holds one
    // (which velmornetset accepts) still resolves.
    const qsizetype semicolon = value.lastIndexOf(QLatin1Char(';'));
    // For example "/data/calls;a" gives folder "/data/calls" and type "A", and "/d;x;A" gives
    // folder "/d;x". A value without ';' gives an empty type, which the check below refuses.
    folder = semicolon < 0 ? value : value.left(semicolon);
    type = semicolon < 0 ? QString() : value.mid(semicolon + 1, 1).toUpper();
    if (type != QLatin1String("A"))
      failAlias(aliasName_, QStringLiteral("table type \"%1\" is not supported").arg(type));
  }
  // connected_, dataFolder_ and tableType_ are set only after every check passes, so a raised
  // error leaves the connection unconnected; adsIniFile_ still names the file that was read.
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    failAlias(aliasName_, QStringLiteral("data folder \"%1\" does not exist").arg(folder));
  dataFolder_ = folder;
  tableType_ = type;
  connected_ = true;
}

// The setters call this, so a changed alias or folder is resolved afresh at the next connect.
void Connection::disconnect() {
  connected_ = false;
  dataFolder_.clear();
  tableType_.clear();
}

QString Connection::tablePath(const QString& tableFile) {
  // Connects lazily, so asking for a path can raise TableOpenError.
  connect();
  return QDir(dataFolder_).filePath(tableFile);
}

}  // namespace velmor::data
