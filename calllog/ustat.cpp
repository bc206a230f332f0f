#include "ustat.h"

Tfmstats* fmstats = nullptr;

Tfmstats::Tfmstats(QWidget* parent) : QDialog(parent) {
  setObjectName("fmstats");
}
