#include "uregards.h"

Tfmregards* fmregards = nullptr;

Tfmregards::Tfmregards(QWidget* parent) : QDialog(parent) {
  setObjectName("fmregards");
}
