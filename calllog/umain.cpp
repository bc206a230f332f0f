#include "umain.h"

#include <QApplication>
#include <QShowEvent>

#include "core/guard.h"
#include "startup.h"

Tfmmain* fmmain = nullptr;
QString questionAnswer;
QString followUpReportFlag;

Tfmmain::Tfmmain(QWidget* parent) : QMainWindow(parent) {
  setObjectName("fmmain");
  setWindowTitle("Quorrin - Main");
  lblarea = new QLabel("(Area Code Area)", this);
  lblarea->setObjectName("lblarea");
  lbldisplaying = new QLabel(this);
  lbldisplaying->setObjectName("lbldisplaying");
  lblnofollowups = new QLabel(this);
  lblnofollowups->setObjectName("lblnofollowups");
  FormCreate();
}

void Tfmmain::FormCreate() { setApplicationHelpFile(); }

void Tfmmain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A spontaneous show is the window system restoring a minimized window; only a show
  // by the program (start, restore from the notification area) runs the set-up.
  if (!event->spontaneous()) velmor::runGuarded([this] { FormShow(); });
}

void Tfmmain::FormShow() { loadscreen(); }

void Tfmmain::loadscreen() { initmain(); }

void Tfmmain::initmain() { runInitMain(*this); }
