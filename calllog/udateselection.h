#pragma once
// The date-range report dialog.
#include <QDialog>

class Tfmdateselect : public QDialog {
  Q_OBJECT
 public:
  explicit Tfmdateselect(QWidget* parent = nullptr);
};

extern Tfmdateselect* fmdateselect;
