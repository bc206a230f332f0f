#include "uAboutBox.h"

#include <QApplication>
#include <QWindow>

TfmAboutBox* fmAboutBox = nullptr;

TfmAboutBox::TfmAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("fmAboutBox");
  lblversion = new QLabel(this);
  lblversion->setObjectName("lblversion");

}

void showAboutBox(QWidget* over) {
  if (!fmAboutBox) return;
  // A window shown while a modal dialog runs takes no input unless it belongs to that
  // dialog: tie the box to the dialog for as long as it is shown from there.
  QWidget* modal = over ? over->window() : nullptr;
  if (modal && !modal->isModal()) modal = nullptr;
  fmAboutBox->winId();
  if (QWindow* box = fmAboutBox->windowHandle())
    box->setTransientParent(modal ? modal->windowHandle() : nullptr);
  fmAboutBox->show();
  fmAboutBox->raise();
  fmAboutBox->activateWindow();
}
