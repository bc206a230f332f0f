#pragma once
// The tasks dialog.
#include <QDialog>

class Tfmtasks : public QDialog {
  Q_OBJECT
 public:
  explicit Tfmtasks(QWidget* parent = nullptr);
};

extern Tfmtasks* fmtasks;
