#pragma once
// The update component. One run: fetch the update-control file, check the maker's
// signature of every entry (its name, date, size and the digest of its bytes), compare
// what it announces with the installed versions, download each newer one into the
// temporary folder and check it against the signed digest, and only when every download
// passes move them all into place. An entry or a download that fails any check refuses
// the whole update: every download is deleted, no installed file changes, and the log
// says why. The version of each installed file is recorded, so an older one is never
// installed over it. Every step goes to the log. Installed files, the log and the temporary folder are
// taken relative to the current folder when the run starts.
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <map>
#include <memory>
#include <vector>

#include "webupdate/controlfile.h"
#include "webupdate/updatelog.h"
#include "webupdate/updatesettings.h"

class QNetworkReply;

namespace velmor::webupdate {

enum class FileStatus {
  UpToDate,        // the installed file is as new as the announced one
  Installed,       // downloaded, verified and moved into place
  BadSignature,    // not as the maker signed it (entry or bytes): discarded
  Incomplete,      // fewer (or more) bytes than announced: discarded
  DownloadFailed,  // the server or the network failed: nothing kept
  InstallFailed,   // verified, but could not be moved into place
};

struct FileResult {
  QString name;
  FileStatus status;
  QString message;  // as shown to the user and written to the log
};

struct UpdateResult {
  // Set when the run stopped before any file: no key, no control file, a bad one.
  QString failure;
  bool cancelled = false;
  std::vector<FileResult> files;
  int count(FileStatus status) const;
};

class WebUpdate : public QObject {
  Q_OBJECT
 public:
  explicit WebUpdate(UpdateSettings settings, QObject* parent = nullptr);
  ~WebUpdate() override;

  // Starts a run; `finished` follows when it is over. Does nothing while one runs.
  void start();
  // Stops the run: the transfer is aborted, its temporary file deleted.
  void cancel();
  bool running() const { return running_; }
  const UpdateResult& result() const { return result_; }
  const UpdateSettings& settings() const { return settings_; }

 signals:
  // A line for the user about what happens now (also written to the log).
  void message(const QString& text);
  // Bytes of the current download so far, and its announced size.
  void progress(qint64 received, qint64 total);
  void finished();

 private:
  QNetworkReply* get(const QUrl& url);
  void controlFileArrived();
  void chooseNewerFiles(const std::vector<AnnouncedFile>& announced);
  void downloadNext();
  void downloadData();
  void downloadDone();
  void record(const AnnouncedFile& file, FileStatus status, const QString& text);
  bool signedAsAnnounced(const std::vector<AnnouncedFile>& announced);
  FileStatus checkDigest(const AnnouncedFile& file, QString& text);
  FileStatus install(const AnnouncedFile& file, const QString& tempPath, QString& text);
  void installVerified();
  void discardVerified();
  QString versionsPath() const;
  std::map<QString, QDateTime> readVersions() const;
  bool writeVersions(const std::map<QString, QDateTime>& versions) const;
  void say(const QString& text);
  void stop(const QString& failure);
  void discardTemp();

  UpdateSettings settings_;
  QNetworkAccessManager network_;
  QPointer<QNetworkReply> reply_;
  QDir folder_;
  std::unique_ptr<UpdateLog> log_;
  bool logFailed_ = false;
  bool running_ = false;
  UpdateResult result_;

  std::vector<AnnouncedFile> pending_;
  std::size_t current_ = 0;
  std::unique_ptr<QFile> temp_;
  // Downloads that passed every check, waiting until all of them have.
  struct Verified {
    AnnouncedFile file;
    QString tempPath;
  };
  std::vector<Verified> verified_;
  qint64 received_ = 0;
  bool tooLong_ = false;
};

// How a file's state is told to the user ("installed", "the signature does not verify").
QString describe(FileStatus status);

}  // namespace velmor::webupdate
