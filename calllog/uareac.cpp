#include "uareac.h"

Tfmareac* fmareac = nullptr;

Tfmareac::Tfmareac(QWidget* parent) : QDialog(parent) {
  setObjectName("fmareac");
}
