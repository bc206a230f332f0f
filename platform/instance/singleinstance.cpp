#include "instance/singleinstance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QWidget>

#include "core/guard.h"

namespace velmor {

namespace {

constexpr int kWaitMs = 3000;
const QByteArray kShowRequest = "show\n";

QString userName() {
  for (const char* variable : {"USER", "LOGNAME", "USERNAME"})
    if (!qEnvironmentVariableIsEmpty(variable)) return qEnvironmentVariable(variable);
  return QString();
}

// A directory (not a link to one) owned by this user, closed to group and others: no
// one else can place a lock or a socket there in our name.
bool isPrivateFolder(const QString& path) {
  struct stat info;
  if (lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

}  // namespace

QString SingleInstance::namesFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
    return QDir::cleanPath(runtime);
  const QString own = QStringLiteral("/tmp/velmor-%1").arg(geteuid());
  mkdir(QFile::encodeName(own).constData(), 0700);  // fails harmlessly when it exists
  return isPrivateFolder(own) ? own : QString();
}

QString SingleInstance::keyFor(const QString& programPath, const QString& user) {
  const QByteArray id = (programPath.toUpper() + u'\n' + user).toUtf8();
  return QStringLiteral("velmor-") +
         QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex());
}

QString SingleInstance::currentKey() {
  return keyFor(QCoreApplication::applicationFilePath(), userName());
}

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent) {
  const QString folder = namesFolder();
  if (folder.isEmpty()) {
    qWarning("No private folder for the single-copy check; this copy runs unchecked.");
    first_ = true;
    return;
  }
  // Two copies starting at once must not both become the first: the check and the
  // start of listening happen under one lock file.
  const QString socketPath = QDir(folder).filePath(key);
  QLockFile election(socketPath + QStringLiteral(".lock"));
  election.tryLock(kWaitMs);
  if (askFirstCopy(socketPath)) return;
  // No copy answered: a socket left by a copy that crashed is stale.
  QLocalServer::removeServer(socketPath);
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(socketPath)) {
    delete server;
    return;
  }
  server_ = server;
  first_ = true;
  guardedConnect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::askFirstCopy(const QString& name) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(kWaitMs)) return false;
  socket.write(kShowRequest);
  socket.waitForBytesWritten(kWaitMs);
  // Wait until the first copy has read the request and closed, so that it really got it.
  socket.waitForDisconnected(kWaitMs);
  return true;
}

void SingleInstance::onNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    guardedConnect(socket, &QLocalSocket::readyRead, this,
                   [socket](SingleInstance* self) { self->readRequest(socket); });
  }
}

void SingleInstance::readRequest(QLocalSocket* socket) {
  if (!socket->canReadLine()) return;
  if (socket->readLine() == kShowRequest) bringToFront();
  socket->disconnectFromServer();
}

void SingleInstance::bringToFront() {
  if (!window_) return;
  if (window_->isMinimized())
    window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window_->raise();
  window_->activateWindow();
}

}  // namespace velmor
