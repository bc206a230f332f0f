#include "unames.h"

Tfmnames* fmnames = nullptr;

Tfmnames::Tfmnames(QWidget* parent) : QDialog(parent) {
  setObjectName("fmnames");
}
