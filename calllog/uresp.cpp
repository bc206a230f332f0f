#include "uresp.h"

Tfmresp* fmresp = nullptr;

Tfmresp::Tfmresp(QWidget* parent) : QDialog(parent) {
  setObjectName("fmresp");
}
