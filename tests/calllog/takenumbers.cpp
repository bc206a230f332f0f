// A workstation for the call-number tests: velmorcall's windows on a data folder, the
// main window shown, then after "go" on standard input as many new calls as asked in a
// row, each through the Edit menu's New Call. Prints one line per new call: "taken N"
// with the call's number, or "failed TEXT" with the error box's text. Ends through
// Exit, which stores the last call.
#include <QAction>
#include <QApplication>
#include <cstdio>
#include <iostream>
#include <string>

#include "core/messages.h"
#include "program.h"
#include "udm.h"
#include "umain.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  velmor::Messages::setScripted(true);
  createApplicationObjects();
  dm->AdsConnection1.setConnectPath(QString::fromLocal8Bit(argv[1]));
  fmmain->show();
  QApplication::processEvents();
  if (!velmor::Messages::shownTexts().isEmpty()) return 1;
  std::printf("ready\n");
  std::fflush(stdout);

  std::string go;
  std::getline(std::cin, go);
  const int count = std::atoi(argv[2]);
  for (int i = 0; i < count; ++i) {
    velmor::Messages::clearShown();
    fmmain->NewCall1->trigger();
    const QStringList boxes = velmor::Messages::shownTexts();
    if (boxes.isEmpty()) {
      std::printf("taken %d\n", dm->dbcalls.fieldByName("Dcnumber").asInteger());
    } else {
      std::printf("failed %s\n", qPrintable(boxes.join(" | ")));
    }
  }
  velmor::Messages::clearShown();
  fmmain->Exit1->trigger();
  const bool stored = velmor::Messages::shownTexts().isEmpty();
  destroyApplicationObjects();
  std::fflush(stdout);
  return stored ? 0 : 1;
}
