#pragma once
// The users dialog.
#include <QDialog>

class Tfmusers : public QDialog {
  Q_OBJECT
 public:
  explicit Tfmusers(QWidget* parent = nullptr);
};

extern Tfmusers* fmusers;
