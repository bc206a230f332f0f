// Update runs against a server on 127.0.0.1: what is installed, and that an entry or a
// download that fails a check refuses the whole update with every installed file left as
// it was.
#include <gtest/gtest.h>
#include <sodium.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "testserver.h"
#include "webupdate/webupdate.h"

using namespace velmor::webupdate;

namespace {

// Each KeyPair makes a fresh Ed25519 key pair with libsodium. The fixture's maker_ and the
// stranger in one test therefore hold unrelated keys, so a signature made with one never verifies
// under the other's public key.
struct KeyPair {
  QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
  QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, 0);
  KeyPair() {
    // sodium_init returns 0 the first time and 1 once libsodium is already set up, both at least
    // 0. Every KeyPair can call it again without failing the expectation.
    EXPECT_GE(sodium_init(), 0);
    // Both buffers are sized to libsodium's lengths above before crypto_sign_keypair writes into
    // them through data().
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                        reinterpret_cast<unsigned char*>(secretKey.data()));
  }
  // Returns only the detached signature of crypto_sign_BYTES bytes, not the message with it. The
  // length output is passed as nullptr because a detached signature always has that fixed size.
  QByteArray sign(const QByteArray& data) const {
    QByteArray sig(crypto_sign_BYTES, 0);
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(data.constData()), data.size(),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return sig;
  }
};

// kInstalledTime is earlier than kNewerTime, so a file installed at the default time is older than
// an offer at the default published time and gets replaced. Both are whole minutes in UTC, so they
// survive the control file's date and hh:mm fields unchanged.
const QDateTime kInstalledTime(QDate(2026, 1, 10), QTime(8, 0), Qt::UTC);
const QDateTime kNewerTime(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC);

// One section of the control file as announce() writes it. The signature is a separate field, so a
// test can announce a name, date or size other than the ones that were signed.
struct Entry {
  QString name;
  QString path;  // on the test server
  QDateTime published;
  qint64 size;
  QByteArray sha256;
  QByteArray signature;
};

// The raw digest bytes; announce() hex-encodes them for the sha256 line.
QByteArray sha256(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

// The maker's signature of a file as announced under `name` at `published`.
QByteArray signFor(const KeyPair& key, const QString& name, const QDateTime& published, const QByteArray& bytes) {
  // Name, publish time, size and digest all go into the AnnouncedFile that signedStatement turns
  // into bytes. The signature therefore binds the four together, and changing any one of them
  // afterwards makes it fail for the maker's key.
  AnnouncedFile file;
  file.name = name;
  file.published = published;
  file.size = bytes.size();
  file.sha256 = sha256(bytes);
  return key.sign(signedStatement(file));
}

// Each test runs with a fresh temporary folder as the current one. The update installs and logs
// there, and the helpers below read prog, help and WUPDATE.LOG from dir_.
class UpdateRun : public testing::Test {
 protected:
  void SetUp() override {
    // The folder in use is saved here so TearDown can restore it. If the switch fails, the ASSERT
    // stops SetUp before anything is written elsewhere.
    previous_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    // The same path that announce() routes. The control-file test routes it directly to serve
    // content that cannot be used.
    settings_.controlFileUrl = server_.url("/updates/velmorcallsupdate.INF");
    // Signatures are checked against this key. The no-key test clears it and the run then stops
    // before any request.
    settings_.makerPublicKey = maker_.publicKey;
  }
  void TearDown() override { QDir::setCurrent(previous_); }

  // Writes a file as if it were installed, with a chosen modification time. By default that time
  // is kInstalledTime, which is older than any default offer.
  void install(const QString& name, const QByteArray& content, const QDateTime& time = kInstalledTime) {
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.flush();  // a later flush would set the time again
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
  }
  QByteArray installed(const QString& name) const {
    QFile f(dir_.filePath(name));
    // A file that cannot be opened reads as "<missing>", so the expectation fails with a readable
    // value instead of an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QDateTime installedTime(const QString& name) const {
    // Converted to UTC so that comparing it with the UTC constants does not depend on the
    // machine's time zone.
    return QFileInfo(dir_.filePath(name)).lastModified().toUTC();
  }

  // Serves `content` at /files/<name> and returns its entry, signed by the maker.
  Entry offer(const QString& name, const QByteArray& content, const QDateTime& published = kNewerTime) {
    const QString path = "/files/" + name;
    server_.route(path, Route{content});
    // Size and digest come from the served bytes and the signature is the maker's over the same
    // fields, so this entry passes every check unless a test changes it.
    return {name, path, published, content.size(), sha256(content), signFor(maker_, name, published, content)};
  }

  void announce(const std::vector<Entry>& entries) {
    // Starts with the [update] section and its signature=WebUpdate mark; the control-file test
    // shows a file without the mark is refused. The date and hh:mm fields drop seconds, so only
    // whole-minute times are announced exactly.
    QByteArray text = "[update]\nsignature=WebUpdate\n";
    for (const Entry& e : entries)
      text += "[" + e.name.toUtf8() + "]\nurl=" + e.path.toUtf8() +
              "\ndate=" + e.published.toString("dd/MM/yyyy").toUtf8() +
              "\ntime=" + e.published.toString("hh:mm").toUtf8() +
              "\nsize=" + QByteArray::number(e.size) + "\nsha256=" + e.sha256.toHex() +
              "\ned25519=" + e.signature.toBase64() + "\n";
    // Each call replaces the earlier control file. The older-version test relies on this to
    // announce a second release between runs.
    server_.route("/updates/velmorcallsupdate.INF", Route{text});
  }

  // A new WebUpdate per call keeps nothing from an earlier run. The spy is connected before
  // start() because finished can already have been emitted inside start(), as in the no-key case.
  // Waiting only when the spy is still empty avoids a 20-second timeout. The returned reference
  // stays valid until the next run() replaces update_.
  const UpdateResult& run() {
    update_ = std::make_unique<WebUpdate>(settings_);
    QSignalSpy finished(update_.get(), &WebUpdate::finished);
    update_->start();
    if (finished.isEmpty()) {
      EXPECT_TRUE(finished.wait(20000));
    }
    EXPECT_FALSE(update_->running());
    return update_->result();
  }

  // An empty string when there is no log, so any contains() check on it fails.
  QString log() const {
    QFile f(dir_.filePath("WUPDATE.LOG"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // Files left in the folder besides the installed ones and the log.
  QStringList leftovers(const QStringList& expected) const {
    // Hidden files are listed too, so a dot-file left behind by a download would be caught. The
    // update's own WUPDATE.LOG and WUPDATE.VER are not counted as leftovers.
    QStringList names = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
    names.removeAll("WUPDATE.LOG");
    names.removeAll("WUPDATE.VER");
    for (const QString& e : expected) names.removeAll(e);
    return names;
  }

  // Declared first, so it is destroyed last: the temporary folder is removed only after update_
  // and the server are gone.
  QTemporaryDir dir_;
  QString previous_;
  // requestedPaths and userAgents keep growing over every run in a test until a test clears them.
  TestServer server_;
  KeyPair maker_;
  UpdateSettings settings_;
  std::unique_ptr<WebUpdate> update_;
};

}  // namespace

TEST_F(UpdateRun, InstallsANewerSignedFileAndFindsItCurrentNextTime) {
  install("prog", "old program");
  announce({offer("prog", "new program, version 2")});

  const UpdateResult& result = run();
  EXPECT_TRUE(result.failure.isEmpty()) << result.failure.toStdString();
  ASSERT_EQ(result.files.size(), 1u);
  EXPECT_EQ(result.files[0].status, FileStatus::Installed);
  EXPECT_EQ(installed("prog"), "new program, version 2");
  EXPECT_EQ(installedTime("prog"), kNewerTime);
  EXPECT_EQ(leftovers({"prog"}), QStringList{});
  // Two requests, the control file and then the one download, both sent with the same user agent.
  EXPECT_EQ(server_.userAgents, QStringList({"TWebUpdate", "TWebUpdate"}));

  // Every line of the log starts with the time stamp in dd/mm/yyyy hh:nn.
  const QStringList lines = log().split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  // A dd/mm/yyyy date, a space, hh:mm, a space, and then a non-space character that starts the
  // message.
  const QRegularExpression stamped(R"(^\d\d/\d\d/\d{4} \d\d:\d\d \S)");
  for (const QString& line : lines) EXPECT_TRUE(stamped.match(line).hasMatch()) << line.toStdString();
  EXPECT_TRUE(log().contains("prog: installed the version of 14/12/2026 09:30"));

  // Cleared so that only the second run's requests are compared below.
  server_.requestedPaths.clear();
  const UpdateResult& again = run();
  ASSERT_EQ(again.files.size(), 1u);
  EXPECT_EQ(again.files[0].status, FileStatus::UpToDate);
  // The first run set prog's time to the published kNewerTime, so the second run finds it current
  // and fetches the control file alone.
  EXPECT_EQ(server_.requestedPaths, QStringList{"/updates/velmorcallsupdate.INF"});
}

TEST_F(UpdateRun, ADownloadThatFailsACheckRefusesTheWholeUpdate) {
  const QByteArray genuine = "the maker's program";
  struct Case {
    const char* what;
    Route served;
    FileStatus status;
    const char* logged;
  };
  // The genuine bytes and the forged ones are both 19 bytes long, so the size passes and only the
  // digest catches the forgery. The truncated case declares 19 bytes and sends 7. The longer case
  // sends 19 + 12 = 31 bytes.
  const Case cases[] = {
      {"other bytes than signed", Route{"a forged program!!!"}, FileStatus::BadSignature, "its digest differs"},
      {"truncated download", Route{genuine.left(7), 200, genuine.size()}, FileStatus::Incomplete, "broke off"},
      {"longer than announced", Route{genuine + "+extra bytes"}, FileStatus::Incomplete, "more than the announced"},
      {"not on the server", Route{"gone", 404}, FileStatus::DownloadFailed, "download failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reinstalled for every case, so a case that did install something cannot leak into the next
    // one.
    install("prog", "installed program");
    install("help", "installed help");
    // A good file comes first, so refusing the whole update must take it back too.
    const Entry help = offer("help", "new help");
    server_.route("/files/prog", c.served);
    announce({help, {"prog", "/files/prog", kNewerTime, genuine.size(), sha256(genuine),
                     signFor(maker_, "prog", kNewerTime, genuine)}});

    const UpdateResult& result = run();
    EXPECT_TRUE(result.failure.contains("prog did not pass its checks: nothing was installed"))
        << result.failure.toStdString();
    // Only the failing file is reported; help, which passed, gets no entry of its own.
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(result.files[0].status, c.status);
    EXPECT_TRUE(result.files[0].message.contains(c.logged)) << result.files[0].message.toStdString();
    EXPECT_TRUE(log().contains("prog: " + result.files[0].message));
    EXPECT_TRUE(log().contains(result.failure));
    EXPECT_EQ(installed("prog"), "installed program");
    EXPECT_EQ(installed("help"), "installed help");
    // prog's modification time is unchanged as well as its content.
    EXPECT_EQ(installedTime("prog"), kInstalledTime);
    // Downloads are written beside their targets, as prog.download in the cancel test; none may
    // remain after a refusal.
    EXPECT_EQ(leftovers({"prog", "help"}), QStringList{}) << "every download is deleted";
  }
}

// The signature covers the name, date, size and digest together, so a control file
// changed after signing is refused before anything is downloaded.
TEST_F(UpdateRun, AnEntryNotAsTheMakerSignedItRefusesTheWholeUpdate) {
  const KeyPair stranger;
  const QByteArray version1 = "program, version 1";
  const QByteArray readme = "a short text file";
  // kOlderTime is earlier than kInstalledTime.
  const QDateTime kOlderTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
  // Both files are served so that a download would succeed if it were started. The expectation on
  // requestedPaths shows it never is.
  server_.route("/files/old", Route{version1});
  server_.route("/files/readme", Route{readme});
  const Entry genuineOld{"prog", "/files/old", kOlderTime, version1.size(), sha256(version1),
                         signFor(maker_, "prog", kOlderTime, version1)};
  struct Case {
    const char* what;
    Entry announced;
  };
  // Signed correctly for kNewerTime, and then the announced size is raised by one.
  Entry changedSize = genuineOld;
  changedSize.published = kNewerTime;
  changedSize.signature = signFor(maker_, "prog", kNewerTime, version1);
  changedSize.size += 1;
  // The maker's signature over kOlderTime is kept while the announced date moves to kNewerTime.
  Entry laterDate = genuineOld;
  laterDate.published = kNewerTime;
  // readme's bytes carry the maker's signature under the name readme.txt but are announced as
  // prog.
  const Entry otherName{"prog", "/files/readme", kNewerTime, readme.size(), sha256(readme),
                        signFor(maker_, "readme.txt", kNewerTime, readme)};
  // The fields are right, but the signature was made with the stranger's key.
  Entry otherKey = genuineOld;
  otherKey.published = kNewerTime;
  otherKey.signature = signFor(stranger, "prog", kNewerTime, version1);
  // Every case is published at kNewerTime, so it counts as newer than the installed prog and
  // reaches the signature check.
  const Case cases[] = {
      {"control file changed after signing", changedSize},
      {"an older signed file announced with a later date", laterDate},
      {"a signed file announced under another name", otherName},
      {"signed with another key", otherKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    install("prog", "installed program, version 2");
    install("help", "installed help");
    server_.requestedPaths.clear();
    announce({offer("help", "new help"), c.announced});

    const UpdateResult& result = run();
    EXPECT_TRUE(result.failure.contains("not as the maker signed it (prog): nothing was installed"))
        << result.failure.toStdString();
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(result.files[0].name, "prog");
    EXPECT_EQ(result.files[0].status, FileStatus::BadSignature);
    EXPECT_TRUE(log().contains("prog: the maker's signature does not cover this name, date, size and digest"));
    EXPECT_TRUE(log().contains(result.failure));
    // Only the control file was requested, so the refusal came before any download, help's
    // included.
    EXPECT_EQ(server_.requestedPaths, QStringList{"/updates/velmorcallsupdate.INF"});
    EXPECT_EQ(installed("prog"), "installed program, version 2");
    EXPECT_EQ(installed("help"), "installed help");
    EXPECT_EQ(leftovers({"prog", "help"}), QStringList{});
  }
}

// The installed version is recorded: a genuine older version stays out even when the
// installed file's own time has been set back.
TEST_F(UpdateRun, AnOlderSignedVersionIsNeverInstalledOverANewerOne) {
  install("prog", "version 1");
  announce({offer("prog", "version 3", kNewerTime)});
  // The first run installs version 3 and records it under kNewerTime.
  ASSERT_EQ(run().count(FileStatus::Installed), 1);
  // Setting the time back to kInstalledTime makes the file look older than the offer that follows.
  install("prog", "version 3", kInstalledTime);  // the file's time set back, as a copy might

  // This offer is 30 days before kNewerTime but still after kInstalledTime. A comparison of file
  // times alone would install it; the result must be UpToDate.
  announce({offer("prog", "version 2", kNewerTime.addDays(-30))});
  const UpdateResult& result = run();
  EXPECT_TRUE(result.failure.isEmpty()) << result.failure.toStdString();
  ASSERT_EQ(result.files.size(), 1u);
  EXPECT_EQ(result.files[0].status, FileStatus::UpToDate);
  EXPECT_EQ(installed("prog"), "version 3");
}

TEST_F(UpdateRun, AControlFileThatCannotBeUsedStopsBeforeAnyDownload) {
  // good supplies only a valid signature for the ".." case. offer() also serves /files/prog, which
  // must still never be requested.
  const Entry good = offer("prog", "new program");
  struct Case {
    const char* what;
    Route control;
    const char* reported;
  };
  // The cases are: a page that is not update information at all, a file without the mark, a name
  // that would leave the folder, a 404, and a reply that declares 500 bytes and sends fewer.
  const Case cases[] = {
      {"not update information", Route{"<html>Welcome to our site</html>"}, "cannot be read (line 1"},
      {"without the mark", Route{"[update]\n[prog]\nurl=/files/prog\n"}, "does not carry the signature"},
      {"a name outside the folder",
       Route{"[update]\nsignature=WebUpdate\n[..]\nurl=/files/prog\ndate=14/12/2026\ntime=09:30\nsize=11\ned25519=" +
             good.signature.toBase64() + "\n"},
       "not a plain file name"},
      {"missing on the server", Route{"", 404}, "Cannot fetch the update information"},
      {"cut short", Route{"[update]\nsignature=WebUpdate\n", 200, 500}, "Cannot fetch the update information"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    install("prog", "installed program");
    server_.requestedPaths.clear();
    server_.route("/updates/velmorcallsupdate.INF", c.control);

    const UpdateResult& result = run();
    EXPECT_TRUE(result.failure.contains(c.reported)) << result.failure.toStdString();
    // No entry is reported at all, because the run stops before looking at any file.
    EXPECT_TRUE(result.files.empty());
    EXPECT_TRUE(log().contains(result.failure));
    EXPECT_EQ(server_.requestedPaths, QStringList{"/updates/velmorcallsupdate.INF"});
    EXPECT_EQ(installed("prog"), "installed program");
    EXPECT_EQ(leftovers({"prog"}), QStringList{});
  }
}

TEST_F(UpdateRun, DownloadsOnlyFilesNewerThanTheInstalledOnesOrMissing) {
  // older is installed after its offer's time, so it stays. same is installed 40 seconds after
  // kNewerTime, later than its offer, so it stays too. newer is installed before its offer and is
  // replaced, and absent has no file yet.
  install("older", "o", kNewerTime);
  install("same", "s", kNewerTime.addSecs(40));  // the same minute counts as current
  install("newer", "n", kInstalledTime);
  announce({offer("older", "older offer", kInstalledTime), offer("same", "same offer", kNewerTime),
            offer("newer", "newer offer"), offer("absent", "absent offer")});

  const UpdateResult& result = run();
  ASSERT_EQ(result.files.size(), 4u);
  std::map<QString, FileStatus> status;
  for (const FileResult& f : result.files) status[f.name] = f.status;
  EXPECT_EQ(status["older"], FileStatus::UpToDate);
  EXPECT_EQ(status["same"], FileStatus::UpToDate);
  EXPECT_EQ(status["newer"], FileStatus::Installed);
  EXPECT_EQ(status["absent"], FileStatus::Installed);
  EXPECT_EQ(installed("older"), "o");
  EXPECT_EQ(installed("newer"), "newer offer");
  EXPECT_EQ(installed("absent"), "absent offer");
  // Only the two files that were installed were requested, in the order they were announced.
  EXPECT_EQ(server_.requestedPaths,
            QStringList({"/updates/velmorcallsupdate.INF", "/files/newer", "/files/absent"}));
}

TEST_F(UpdateRun, WithoutTheMakersKeyNothingIsFetched) {
  settings_.makerPublicKey.clear();
  install("prog", "installed program");
  announce({offer("prog", "new program")});
  const UpdateResult& result = run();
  EXPECT_TRUE(result.failure.contains("no key of the maker"));
  // Not even the control file was requested.
  EXPECT_TRUE(server_.requestedPaths.isEmpty());
  EXPECT_EQ(installed("prog"), "installed program");
  EXPECT_TRUE(log().contains(result.failure));
}

TEST_F(UpdateRun, CancelStopsTheTransferAndDeletesTheDownload) {
  install("prog", "installed program");
  Entry entry = offer("prog", "new program");
  // A stalled route: the server answers nothing and keeps the connection open, so the download
  // stays in progress until cancel().
  server_.route(entry.path, Route{"", 200, -1, true});
  announce({entry});

  WebUpdate update(settings_);
  QSignalSpy finished(&update, &WebUpdate::finished);
  update.start();
  // Spins the event loop until the server has seen the download request, so the transfer is surely
  // under way.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server_.requestedPaths.contains(entry.path); }, 20000));
  // The download in progress is written to prog.download beside the target.
  EXPECT_TRUE(QFileInfo::exists(dir_.filePath("prog.download")));
  update.cancel();
  // Checked at once without waiting, so cancel() must emit finished before it returns.
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(update.running());
  EXPECT_TRUE(update.result().cancelled);
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath("prog.download")));
  EXPECT_EQ(installed("prog"), "installed program");
  EXPECT_TRUE(log().contains("The update was cancelled."));
}
