#pragma once
// The about box.
#include <QDialog>
#include <QLabel>
class TfmAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TfmAboutBox(QWidget* parent = nullptr);

  QLabel* lblversion;
};

extern TfmAboutBox* fmAboutBox;
