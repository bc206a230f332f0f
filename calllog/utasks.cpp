#include "utasks.h"

Tfmtasks* fmtasks = nullptr;

Tfmtasks::Tfmtasks(QWidget* parent) : QDialog(parent) {
  setObjectName("fmtasks");
}
