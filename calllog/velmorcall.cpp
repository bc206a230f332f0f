// velmorcall: the program body.
#include <QApplication>

#include "instance/singleinstance.h"
#include "program.h"
#include "umain.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quorrin");
  // Only one copy per program file and user: a second start shows the first and ends.
  velmor::SingleInstance instance(velmor::SingleInstance::currentKey());
  if (!instance.isFirst()) return 0;

  createApplicationObjects();
  instance.setWindow(fmmain);
  fmmain->show();
  const int result = QApplication::exec();
  destroyApplicationObjects();
  return result;
}
