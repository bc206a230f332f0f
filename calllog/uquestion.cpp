#include "uquestion.h"

Tfmquestion* fmquestion = nullptr;

Tfmquestion::Tfmquestion(QWidget* parent) : QDialog(parent) {
  setObjectName("fmquestion");
}
