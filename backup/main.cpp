// velmordatabck: backup and restore of the data folder. One optional argument: "B" offers
// only the backup, "R" only the restore, anything else (or nothing) both.
#include <QApplication>

#include "backup/tablelock.h"
#include "backup/ubck.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmor Data Backup/Restore Program"));
  const QStringList arguments = QApplication::arguments();
  TfmBack window(arguments.size() > 1 ? arguments[1] : QString(), TfmBack::defaultAdsIni(),
                 &velmor::backup::tableHeldOpen);
  fmBack = &window;
  window.show();
  return QApplication::exec();
}
