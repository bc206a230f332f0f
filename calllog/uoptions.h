#pragma once
// The options dialog.
#include <QDialog>

class TfmOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TfmOptions(QWidget* parent = nullptr);
};

extern TfmOptions* fmOptions;
