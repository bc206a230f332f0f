/*
 * Serves canned HTTP answers to the update tests on a free loopback port chosen at listen time.
 * Each connection's bytes are gathered until the blank line that ends the headers, then answer
 * records the path and any User-Agent and replies from routes_ by path, giving 404 "not here" for
 * unknown paths. A route marked stall sends nothing and leaves the client waiting.
 */
#include "testserver.h"

#include <QTcpSocket>

TestServer::TestServer() {
  listen(QHostAddress::LocalHost, 0);
  connect(this, &QTcpServer::newConnection, this, &TestServer::accept);
}

QUrl TestServer::url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
}

void TestServer::accept() {
  while (QTcpSocket* socket = nextPendingConnection()) {
    auto* buffer = new QByteArray;
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      buffer->append(socket->readAll());
      // Only the arrival of the blank line ending the headers triggers a reply; any request body
      // is ignored.
      if (buffer->contains("\r\n\r\n")) answer(socket, *buffer);
    });
    // The buffer lives as long as the socket and is freed here, when the client or the server
    // closes the connection.
    connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
      delete buffer;
      socket->deleteLater();
    });
  }
}

void TestServer::answer(QTcpSocket* socket, const QByteArray& request) {
  const QList<QByteArray> lines = request.split('\n');
  const QString path = QString::fromLatin1(lines.value(0).split(' ').value(1));
  requestedPaths << path;
  for (const QByteArray& line : lines)
    if (line.toLower().startsWith("user-agent:")) userAgents << QString::fromLatin1(line.mid(11).trimmed());

  const Route r = routes_.value(path, Route{"not here", 404});
  if (r.stall) return;  // keep the client waiting
  // A nonnegative declaredLength lets the header announce a length other than the body's real
  // size.
  const qint64 length = r.declaredLength >= 0 ? r.declaredLength : r.body.size();
  QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) +
                    (r.status == 200 ? " OK" : " Not Found") + "\r\nContent-Length: " +
                    QByteArray::number(length) +
                    "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
  socket->write(head);
  socket->write(r.body);
  // Closing after the body matches the Connection: close header.
  socket->disconnectFromHost();
}
