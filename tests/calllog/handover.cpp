// velmorcall for the hand-over tests, run from a folder of the test's choosing: its
// windows on a data folder, the main window shown, then a File menu item chosen from
// the running event loop.
//   handover FOLDER backup|restore [--type TEXT] [--refuse-post]
// --type types TEXT into the Company field of the current call first (it stays in the
// field, not yet in the row); --refuse-post makes every post of a call fail. Prints the
// texts of the boxes shown, then "ended" when the program ended, or "still open" (exit
// code 3) when the main window stayed open.
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "core/errors.h"
#include "core/messages.h"
#include "program.h"
#include "udm.h"
#include "umain.h"
#include "widgets/dbedits.h"

namespace {
void printBoxes() {
  for (const QString& text : velmor::Messages::shownTexts()) std::printf("box %s\n", qPrintable(text));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  const QString item = args[2];
  const int typeAt = args.indexOf("--type");
  const QString typed = typeAt > 0 && typeAt + 1 < args.size() ? args[typeAt + 1] : QString();
  const bool refusePost = args.contains("--refuse-post");

  velmor::Messages::setScripted(true);
  createApplicationObjects();
  dm->AdsConnection1.setConnectPath(args[1]);
  fmmain->show();
  QApplication::processEvents();
  if (refusePost)
    dm->dbcalls.setOnBeforePost([](velmor::data::TableComponent&) { throw velmor::DatabaseError("refused"); });
  QTimer::singleShot(0, fmmain, [&] {
    if (!typed.isEmpty()) {
      fmmain->eCompany->setFocus();
      fmmain->eCompany->end(false);
      QTest::keyClicks(fmmain->eCompany, typed);
    }
    QAction* chosen = item == "restore" ? fmmain->BackupSaveDataFilestoArchives2
                                        : fmmain->BackupSaveDatafilestoArchives1;
    chosen->trigger();
    if (fmmain->isVisible()) {
      printBoxes();
      std::printf("still open\n");
      std::fflush(stdout);
      QApplication::exit(3);
    }
  });
  const int result = QApplication::exec();
  if (result == 3) return result;
  printBoxes();
  destroyApplicationObjects();
  std::printf("ended\n");
  std::fflush(stdout);
  return result;
}
