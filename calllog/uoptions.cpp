#include "uoptions.h"

TfmOptions* fmOptions = nullptr;

TfmOptions::TfmOptions(QWidget* parent) : QDialog(parent) {
  setObjectName("fmOptions");
}
