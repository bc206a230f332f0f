/*
 * Runs one update as a chain of network callbacks. start fetches the control file;
 * controlFileArrived parses it and checks every entry's signature; chooseNewerFiles queues the
 * entries newer than what is installed; downloadNext, downloadData and downloadDone then fetch
 * that queue one file at a time into the temporary folder. Each download that passes its size and
 * digest checks waits in verified_, and only when the queue is empty does installVerified rename
 * them all into place and rewrite the versions file. A failed signature or download check ends the
 * run through stop, and cancel ends it for the user. Every callback checks running_ first, and
 * every line for the user goes through say, which also writes the log.
 */
#include "webupdate/webupdate.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSaveFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <filesystem>
#include <system_error>

#include "core/guard.h"
#include "webupdate/signature.h"

namespace velmor::webupdate {
namespace {

// Drops seconds and milliseconds and works in UTC, so times from the file system and from the
// versions file compare at whole minutes: 08:42:37.5 becomes 08:42:00.
QDateTime toMinute(const QDateTime& t) {
  const QDateTime utc = t.toUTC();
  return QDateTime(utc.date(), QTime(utc.time().hour(), utc.time().minute()), Qt::UTC);
}

// Reads the open file to its end; a read error yields an empty array, which checkDigest then
// compares with the signed digest.
QByteArray sha256Of(QFile& file) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  return hash.addData(&file) ? hash.result() : QByteArray();
}

// The scheme is compared case-insensitively and a host is required, so a file: address or one
// without a host is refused.
bool isWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

}  // namespace

int UpdateResult::count(FileStatus status) const {
  return int(std::count_if(files.begin(), files.end(),
                           [status](const FileResult& f) { return f.status == status; }));
}

// A value outside the enumeration falls through the switch and gets an empty text.
QString describe(FileStatus status) {
  switch (status) {
    case FileStatus::UpToDate: return QStringLiteral("up to date");
    case FileStatus::Installed: return QStringLiteral("installed");
    case FileStatus::BadSignature: return QStringLiteral("not signed by the maker: discarded");
    case FileStatus::Incomplete: return QStringLiteral("incomplete download: discarded");
    case FileStatus::DownloadFailed: return QStringLiteral("download failed");
    case FileStatus::InstallFailed: return QStringLiteral("could not be installed");
  }
  return {};
}

WebUpdate::WebUpdate(UpdateSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {}

// Cancelling aborts a transfer still open and deletes its temporary file and any verified
// downloads before the object goes away.
WebUpdate::~WebUpdate() {
  if (running_) cancel();
}

QNetworkReply* WebUpdate::get(const QUrl& url) {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, settings_.agent);
  // A cached copy is never used, so an old control file or download cannot stand in for the
  // current one.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setTransferTimeout(settings_.transferTimeoutMs);
  return network_.get(request);
}

void WebUpdate::start() {
  // Every per-run member is reset below, so one object can run again after finished.
  if (running_) return;
  running_ = true;
  result_ = UpdateResult{};
  pending_.clear();
  current_ = 0;
  logFailed_ = false;
  // The folder is fixed here, so changing the current folder during the run does not move targets,
  // log or temporary files.
  folder_ = QDir(QDir::currentPath());
  log_ = std::make_unique<UpdateLog>(folder_.absoluteFilePath(settings_.logFileName), settings_);

  say(QStringLiteral("Checking for updates at %1").arg(settings_.controlFileUrl.toString()));
  // The key is checked before anything is fetched; without it no entry could be verified.
  if (settings_.makerPublicKey.size() != kPublicKeySize)
    return stop(QStringLiteral("This program holds no key of the maker, so no update can be "
                               "verified: nothing was installed."));
  if (!isWebAddress(settings_.controlFileUrl))
    return stop(QStringLiteral("The address of the update information is not an http or https "
                               "address: nothing was installed."));
  reply_ = get(settings_.controlFileUrl);
  guardedConnect(reply_.data(), &QNetworkReply::finished, this, &WebUpdate::controlFileArrived);
}

void WebUpdate::controlFileArrived() {
  // The reply is taken out of reply_ before anything else, so cancel no longer aborts a reply that
  // has already finished; deleteLater is used because this runs inside the reply's own signal.
  QNetworkReply* reply = reply_;
  reply_ = nullptr;
  if (!reply) return;
  reply->deleteLater();
  if (!running_) return;
  if (reply->error() != QNetworkReply::NoError)
    return stop(QStringLiteral("Cannot fetch the update information: %1").arg(reply->errorString()));
  // Reads at most one byte beyond the limit, so a longer file arrives over the limit instead of
  // being cut to exactly it.
  const QByteArray text = reply->read(kMaxControlFileSize + 1);
  std::vector<AnnouncedFile> announced;
  try {
    announced = parseControlFile(text, reply->url(), settings_);
  } catch (const ControlFileError& e) {
    return stop(QStringLiteral("The update information cannot be read (%1): nothing was installed.")
                    .arg(QString::fromStdString(e.text())));
  }
  if (!signedAsAnnounced(announced)) return;
  chooseNewerFiles(announced);
  downloadNext();
}

bool WebUpdate::signedAsAnnounced(const std::vector<AnnouncedFile>& announced) {
  QStringList unsigned_;
  // Every entry is checked rather than stopping at the first failure, so the log names all
  // unsigned entries; any one of them refuses the run.
  for (const AnnouncedFile& file : announced) {
    if (verifySignature(settings_.makerPublicKey, signedStatement(file), file.signature)) continue;
    record(file, FileStatus::BadSignature,
           QStringLiteral("the maker's signature does not cover this name, date, size and digest"));
    unsigned_ << file.name;
  }
  if (unsigned_.isEmpty()) return true;
  stop(QStringLiteral("The update information is not as the maker signed it (%1): nothing was installed.")
           .arg(unsigned_.join(QStringLiteral(", "))));
  return false;
}

QString WebUpdate::versionsPath() const { return folder_.absoluteFilePath(settings_.versionsFileName); }

std::map<QString, QDateTime> WebUpdate::readVersions() const {
  std::map<QString, QDateTime> versions;
  QFile file(versionsPath());
  if (!file.open(QIODevice::ReadOnly)) return versions;
  // Each line is "name=ISO time". Lines without '=' or starting with it, and times that do not
  // parse, are skipped; a repeated name keeps its last time. A missing file gives an empty map.
  for (const QByteArray& line : file.readAll().split('\n')) {
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0) continue;
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(line.mid(eq + 1).trimmed()), Qt::ISODate);
    if (when.isValid()) versions[QString::fromUtf8(line.left(eq))] = toMinute(when);
  }
  return versions;
}

bool WebUpdate::writeVersions(const std::map<QString, QDateTime>& versions) const {
  QByteArray text;
  for (const auto& [name, when] : versions)
    text += name.toUtf8() + '=' + utcMinuteText(when) + '\n';
  // QSaveFile replaces the list only on commit, so a short or failed write leaves the previous
  // list as it was.
  QSaveFile file(versionsPath());
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

void WebUpdate::chooseNewerFiles(const std::vector<AnnouncedFile>& announced) {
  const std::map<QString, QDateTime> versions = readVersions();
  for (const AnnouncedFile& file : announced) {
    // The installed version is the later of the one recorded at its install and the
    // file's own time, so neither a file time set back nor a lost record lets an older
    // version in.
    const QFileInfo installed(folder_.filePath(file.name));
    // A file that is not installed has an invalid version and is always queued. A recorded time
    // counts only while the file exists, so a deleted file is downloaded again.
    QDateTime installedVersion = installed.exists() ? toMinute(installed.lastModified()) : QDateTime();
    const auto recorded = versions.find(file.name);
    if (installed.exists() && recorded != versions.end() && recorded->second > installedVersion)
      installedVersion = recorded->second;
    // Example: file time 10:05, recorded 10:30, announced 10:20. The installed version is 10:30,
    // which is at least 10:20, so the file is up to date.
    if (installedVersion.isValid() && installedVersion >= file.published)
      record(file, FileStatus::UpToDate, describe(FileStatus::UpToDate));
    else
      pending_.push_back(file);
  }
  say(pending_.empty() ? QStringLiteral("No newer files are available.")
                       : QStringLiteral("%1 newer file(s) found.").arg(pending_.size()));
}

void WebUpdate::downloadNext() {
  if (!running_) return;
  // With the queue done, the verified downloads are installed before the summary. Failed counts
  // every record that is neither installed nor up to date: 5 records, 2 installed and 2 up to date
  // give 1 failed.
  if (current_ >= pending_.size()) {
    installVerified();
    say(QStringLiteral("Update finished: %1 file(s) installed, %2 failed.")
            .arg(result_.count(FileStatus::Installed))
            .arg(result_.files.size() - result_.count(FileStatus::Installed) -
                 result_.count(FileStatus::UpToDate)));
    running_ = false;
    emit finished();
    return;
  }
  const AnnouncedFile& file = pending_[current_];
  const QDir tempDir(folder_.absoluteFilePath(settings_.tempDirectory));
  temp_ = std::make_unique<QFile>(tempDir.filePath(file.name + QStringLiteral(".download")));
  received_ = 0;
  tooLong_ = false;
  // A temporary file that cannot be opened is recorded and skipped, and the run goes on with the
  // next queued file.
  if (!temp_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    record(file, FileStatus::DownloadFailed,
           QStringLiteral("cannot write the temporary file %1: %2")
               .arg(temp_->fileName(), temp_->errorString()));
    temp_.reset();
    ++current_;
    return downloadNext();
  }
  say(QStringLiteral("Downloading %1 (%2 bytes)").arg(file.name, QString::number(file.size)));
  reply_ = get(file.url);
  guardedConnect(reply_.data(), &QNetworkReply::readyRead, this, &WebUpdate::downloadData);
  guardedConnect(reply_.data(), &QNetworkReply::finished, this, &WebUpdate::downloadDone);
  // Progress is reported against the announced size, not the server's total, which is ignored.
  guardedConnect(reply_.data(), &QNetworkReply::downloadProgress, this,
                 [](WebUpdate* self, qint64 received, qint64) {
                   emit self->progress(received, self->pending_[self->current_].size);
                 });
}

// Called for each readyRead and once more from downloadDone; after an abort for length, tooLong_
// keeps any further data from being written.
void WebUpdate::downloadData() {
  if (!reply_ || !reply_->isOpen() || !temp_ || tooLong_) return;
  const QByteArray data = reply_->readAll();
  // The count grows before the check, so the report shows how far past the announcement it went:
  // announced 1000, chunks of 600 and 500 give 1100, the transfer is aborted, and the last 500
  // bytes are not written.
  received_ += data.size();
  // More than announced is not the announced file; stop before it fills the disk.
  if (received_ > pending_[current_].size) {
    tooLong_ = true;
    reply_->abort();
    return;
  }
  temp_->write(data);
}

void WebUpdate::downloadDone() {
  // Drains bytes that arrived after the last readyRead before the reply is released.
  downloadData();
  QNetworkReply* reply = reply_;
  reply_ = nullptr;
  if (!reply) return;
  reply->deleteLater();
  if (!running_) return;
  const AnnouncedFile& file = pending_[current_];
  // The flush and error state are read before close, because close would hide a write error;
  // checkDigest then reopens the file by name.
  const bool written = temp_->flush() && temp_->error() == QFileDevice::NoError;
  temp_->close();

  FileStatus status = FileStatus::Installed;
  QString text;
  const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Too long comes first, because the abort it caused also sets an error on the reply.
  if (tooLong_) {
    status = FileStatus::Incomplete;
    text = QStringLiteral("more than the announced %1 bytes arrived: discarded").arg(file.size);
  } else if (reply->error() != QNetworkReply::NoError && httpStatus != 200) {
    status = FileStatus::DownloadFailed;
    text = QStringLiteral("download failed: %1").arg(reply->errorString());
  } else if (reply->error() != QNetworkReply::NoError || received_ != file.size) {
    status = FileStatus::Incomplete;
    text = QStringLiteral("the download broke off after %1 of %2 bytes: discarded")
               .arg(received_)
               .arg(file.size);
  } else if (!written) {
    status = FileStatus::DownloadFailed;
    text = QStringLiteral("cannot write the temporary file %1").arg(temp_->fileName());
  } else {
    status = checkDigest(file, text);
  }
  if (status != FileStatus::Installed) {
    // One file that is not as signed refuses the whole update: none is installed.
    discardTemp();
    temp_.reset();
    // Downloads already verified are deleted as well, so one failure leaves no installed file
    // changed.
    discardVerified();
    record(file, status, text);
    return stop(QStringLiteral("%1 did not pass its checks: nothing was installed.").arg(file.name));
  }
  verified_.push_back({file, temp_->fileName()});
  temp_.reset();
  ++current_;
  downloadNext();
}

FileStatus WebUpdate::checkDigest(const AnnouncedFile& file, QString& text) {
  // The digest is taken from the bytes on disk, so it covers what was written, not just what
  // arrived.
  QFile downloaded(temp_->fileName());
  if (!downloaded.open(QIODevice::ReadOnly)) {
    text = QStringLiteral("cannot read the download back: %1").arg(downloaded.errorString());
    return FileStatus::DownloadFailed;
  }
  if (sha256Of(downloaded) != file.sha256) {
    text = QStringLiteral("the download is not the file the maker signed (its digest differs): discarded");
    return FileStatus::BadSignature;
  }
  return FileStatus::Installed;
}

void WebUpdate::installVerified() {
  // The versions are read again here and only installed files are updated in them. A failed
  // install deletes its download, and the list is written only when something was installed.
  std::map<QString, QDateTime> versions = readVersions();
  bool anyInstalled = false;
  for (const Verified& v : verified_) {
    QString text;
    const FileStatus status = install(v.file, v.tempPath, text);
    if (status == FileStatus::Installed) {
      versions[v.file.name] = v.file.published;
      anyInstalled = true;
    } else {
      QFile::remove(v.tempPath);
    }
    record(v.file, status, text);
  }
  verified_.clear();
  if (anyInstalled && !writeVersions(versions))
    say(QStringLiteral("The list of installed versions %1 cannot be written.").arg(versionsPath()));
}

void WebUpdate::discardVerified() {
  for (const Verified& v : verified_) QFile::remove(v.tempPath);
  verified_.clear();
}

FileStatus WebUpdate::install(const AnnouncedFile& file, const QString& tempPath, QString& text) {
  QFile downloaded(tempPath);
  const QString target = folder_.filePath(file.name);
  // The download takes the installed file's permissions before the rename, so the replaced file
  // keeps its mode.
  if (QFileInfo::exists(target)) downloaded.setPermissions(QFile::permissions(target));
  // A rename replaces the installed file in one step: a reader sees the old file or
  // the new one, never a mixture.
  std::error_code error;
  // The error_code overload reports failure instead of throwing; the names are converted to the
  // local file-system encoding.
  std::filesystem::rename(QFile::encodeName(downloaded.fileName()).toStdString(),
                          QFile::encodeName(target).toStdString(), error);
  if (error) {
    text = QStringLiteral("verified, but cannot replace %1: %2")
               .arg(target, QString::fromStdString(error.message()));
    return FileStatus::InstallFailed;
  }
  // The installed file carries the announced time, so the next check finds it current.
  QFile installed(target);
  // The file is opened only because a time can be set on an open file; if that open fails, the
  // recorded version still keeps the file current.
  if (installed.open(QIODevice::ReadOnly))
    installed.setFileTime(file.published, QFileDevice::FileModificationTime);
  text = QStringLiteral("installed the version of %1")
             .arg(file.published.toString(qtDateFormat(settings_) + ' ' + qtTimeFormat(settings_)));
  return FileStatus::Installed;
}

void WebUpdate::record(const AnnouncedFile& file, FileStatus status, const QString& text) {
  result_.files.push_back({file.name, status, text});
  say(file.name + QStringLiteral(": ") + text);
}

void WebUpdate::say(const QString& text) {
  emit message(text);
  // A failure to write the log is reported to the user only once per run; start resets logFailed_.
  if (log_ && !log_->write(text) && !logFailed_) {
    logFailed_ = true;
    emit message(QStringLiteral("The log file %1 cannot be written.").arg(log_->path()));
  }
}

void WebUpdate::stop(const QString& failure) {
  result_.failure = failure;
  say(failure);
  // running_ is cleared before finished, so its handlers see the run as over.
  running_ = false;
  emit finished();
}

void WebUpdate::cancel() {
  if (!running_) return;
  // running_ is cleared before the abort, so the finished signal the abort raises reaches
  // controlFileArrived or downloadDone only to return early.
  running_ = false;
  result_.cancelled = true;
  if (reply_) reply_->abort();
  discardTemp();
  temp_.reset();
  discardVerified();
  say(QStringLiteral("The update was cancelled."));
  emit finished();
}

void WebUpdate::discardTemp() {
  // temp_ itself is left in place; each caller resets it afterwards.
  if (!temp_) return;
  temp_->close();
  temp_->remove();
}

}  // namespace velmor::webupdate
