// velmornetset: records the shared data folder of this workstation in ads.ini.
#include <QApplication>

#include "application.h"
#include "umain.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  velmor::netset::initialiseApplication();
  // The program ends when its one window closes, whatever other windows are open.
  app.setQuitOnLastWindowClosed(false);
  velmor::netset::Tfmmain window(velmor::netset::adsIniBesideProgram());
  fmmain = &window;
  QObject::connect(&window, &velmor::netset::Tfmmain::closed, &app, &QCoreApplication::quit);
  window.show();
  const int result = app.exec();
  fmmain = nullptr;
  return result;
}
