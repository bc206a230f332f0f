// A program that the single-copy tests start twice. It prints "first" or "second";
// the first copy shows a minimized window and reports "restored" and "active" when a
// later start brings it to the front. It ends when its standard input closes.
//   instance_helper [user name]   (default: the user running it)
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>

#include "instance/singleinstance.h"

namespace {

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

class Window : public QWidget {
 protected:
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange && !isMinimized()) say("restored");
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) say("active");
    QWidget::changeEvent(event);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString key = argc > 1
                          ? velmor::SingleInstance::keyFor(QCoreApplication::applicationFilePath(),
                                                           QString::fromLocal8Bit(argv[1]))
                          : velmor::SingleInstance::currentKey();
  velmor::SingleInstance instance(key);
  if (!instance.isFirst()) {
    say("second");
    return 0;
  }
  Window window;
  window.showMinimized();
  instance.setWindow(&window);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char buffer[64];
    if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) app.quit();
  });
  say("first");
  return app.exec();
}
