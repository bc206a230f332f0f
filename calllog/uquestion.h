#pragma once
// The Yes/No question dialog.
#include <QDialog>

class Tfmquestion : public QDialog {
  Q_OBJECT
 public:
  explicit Tfmquestion(QWidget* parent = nullptr);
};

extern Tfmquestion* fmquestion;
