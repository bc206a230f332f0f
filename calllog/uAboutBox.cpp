#include "uAboutBox.h"

TfmAboutBox* fmAboutBox = nullptr;

TfmAboutBox::TfmAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("fmAboutBox");
  lblversion = new QLabel(this);
  lblversion->setObjectName("lblversion");

}
