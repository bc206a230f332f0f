#pragma once
// The detail window: created and destroyed with the program, never shown.
#include <QWidget>

class Tfmdetail : public QWidget {
  Q_OBJECT
 public:
  explicit Tfmdetail(QWidget* parent = nullptr);
};

extern Tfmdetail* fmdetail;
