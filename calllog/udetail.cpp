/*
 * Builds the bare detail widget with its object name, title and a 454 by 327 pixel size.
 */
#include "udetail.h"

Tfmdetail* fmdetail = nullptr;

Tfmdetail::Tfmdetail(QWidget* parent) : QWidget(parent) {
  setObjectName("fmdetail");
  setWindowTitle("fmdetail");
  resize(454, 327);
}
