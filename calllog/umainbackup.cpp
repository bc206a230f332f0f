// The hand-over to velmordatabck: the File menu starts it for a backup ("B") or a
// restore ("R") and ends velmorcall, so that the data files are free while it copies
// them.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include "umain.h"

namespace {

// velmordatabck lies beside velmorcall's own program file. It is started by that full
// path, never looked up elsewhere: a program of the same name in the current folder or
// along the search path must not run in its place.
QString backupProgramPath() {
#ifdef Q_OS_WIN
  const QString name = QStringLiteral("velmordatabck.exe");
#else
  const QString name = QStringLiteral("velmordatabck");
#endif
  return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// Started on its own, not waited for; whether it could start is not looked at (when it
// cannot, velmorcall ends all the same and says nothing).
void startBackupProgram(const QString& argument) {
  QProcess::startDetached(backupProgramPath(), {argument});
}

}  // namespace

// The changed call is posted first, as Exit does, so that the archive holds it; when
// that post fails its error shows and nothing is started.
void Tfmmain::BackupSaveDatafilestoArchives1Click() {
  postModifiedCall();
  startBackupProgram(QStringLiteral("B"));
  close();
}

void Tfmmain::BackupSaveDataFilestoArchives2Click() {
  postModifiedCall();
  startBackupProgram(QStringLiteral("R"));
  close();
}
