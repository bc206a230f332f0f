#include "instance/singleinstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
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

}  // namespace

QString SingleInstance::keyFor(const QString& programPath, const QString& user) {
  const QByteArray id = (programPath.toUpper() + u'\n' + user).toUtf8();
  return QStringLiteral("velmor-") +
         QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex());
}

QString SingleInstance::currentKey() {
  return keyFor(QCoreApplication::applicationFilePath(), userName());
}

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent) {
  // Two copies starting at once must not both become the first: the check and the
  // start of listening happen under one lock file.
  QLockFile election(QDir(QDir::tempPath()).filePath(key + QStringLiteral(".lock")));
  election.tryLock(kWaitMs);
  if (askFirstCopy(key)) return;
  // No copy answered: a socket left by a copy that crashed is stale.
  QLocalServer::removeServer(key);
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(key)) {
    delete server;
    return;
  }
  server_ = server;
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
