#pragma once
// The regarding texts dialog.
#include <QDialog>

class Tfmregards : public QDialog {
  Q_OBJECT
 public:
  explicit Tfmregards(QWidget* parent = nullptr);
};

extern Tfmregards* fmregards;
