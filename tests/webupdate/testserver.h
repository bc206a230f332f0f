#pragma once
// A small HTTP server on 127.0.0.1 for the update tests: each path answers with a fixed
// response; it can also declare more bytes than it sends (a transfer that breaks off)
// or answer nothing and keep the connection open (a stalled transfer).
#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

struct Route {
  QByteArray body;
  int status = 200;
  qint64 declaredLength = -1;  // Content-Length; -1: the body's length
  bool stall = false;          // answer nothing, keep the connection open
};

class TestServer : public QTcpServer {
 public:
  TestServer();
  QUrl url(const QString& path) const;
  void route(const QString& path, Route response) { routes_.insert(path, std::move(response)); }

  QStringList requestedPaths;
  QStringList userAgents;

 private:
  void accept();
  void answer(QTcpSocket* socket, const QByteArray& request);

  QHash<QString, Route> routes_;
};
