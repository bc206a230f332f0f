#pragma once
// The single running copy of a program: one copy per program file and user. A second
// start finds the first one, asks it to come to the front and then ends.
//
//   velmor::SingleInstance instance(velmor::SingleInstance::keyFor(path, user));
//   if (!instance.isFirst()) return 0;   // the first copy has been asked to show
//   instance.setWindow(&mainWindow);
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLocalServer;
class QLocalSocket;

namespace velmor {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // The name copies of one program file for one user share: the program's full path
  // in upper case, with the user name. Hashed, so that any path makes a valid name.
  static QString keyFor(const QString& programPath, const QString& userName);
  // keyFor() of this program's file and the user running it.
  static QString currentKey();

  // The folder that holds the lock file and the local socket of every key: the user's
  // runtime folder ($XDG_RUNTIME_DIR), else /tmp/velmor-<uid>, created when missing.
  // Never the environment's temporary folder, which two starts may see differently.
  // A folder is used only when it is a real directory owned by this user that no one
  // else may enter; "" when neither is.
  static QString namesFolder();

  // Decides at once whether this is the first copy under `key`. The first copy listens
  // for later starts; a later copy tells the first one to come to the front.
  explicit SingleInstance(const QString& key, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Also true when no safe folder for the names exists: the copy then runs unchecked
  // rather than not at all.
  bool isFirst() const { return first_; }
  // The window brought to the front when a later copy starts (first copy only).
  void setWindow(QWidget* window) { window_ = window; }

 private:
  void onNewConnection();
  void readRequest(QLocalSocket* socket);
  void bringToFront();
  static bool askFirstCopy(const QString& name);

  bool first_ = false;
  QLocalServer* server_ = nullptr;
  QPointer<QWidget> window_;
};

}  // namespace velmor
