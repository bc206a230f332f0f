#pragma once
// The response texts dialog.
#include <QDialog>

class Tfmresp : public QDialog {
  Q_OBJECT
 public:
  explicit Tfmresp(QWidget* parent = nullptr);
};

extern Tfmresp* fmresp;
