#include "udateselection.h"

Tfmdateselect* fmdateselect = nullptr;

Tfmdateselect::Tfmdateselect(QWidget* parent) : QDialog(parent) {
  setObjectName("fmdateselect");
}
