#pragma once
// The area codes dialog.
#include <QDialog>

class Tfmareac : public QDialog {
  Q_OBJECT
 public:
  explicit Tfmareac(QWidget* parent = nullptr);
};

extern Tfmareac* fmareac;
