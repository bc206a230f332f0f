#pragma once
// The status codes dialog.
#include <QDialog>

class Tfmstats : public QDialog {
  Q_OBJECT
 public:
  explicit Tfmstats(QWidget* parent = nullptr);
};

extern Tfmstats* fmstats;
