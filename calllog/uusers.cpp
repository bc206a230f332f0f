#include "uusers.h"

Tfmusers* fmusers = nullptr;

Tfmusers::Tfmusers(QWidget* parent) : QDialog(parent) {
  setObjectName("fmusers");
}
