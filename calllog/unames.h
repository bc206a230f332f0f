#pragma once
// The callers window.
#include <QDialog>

class Tfmnames : public QDialog {
  Q_OBJECT
 public:
  explicit Tfmnames(QWidget* parent = nullptr);
};

extern Tfmnames* fmnames;
