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

// Shows the about box without waiting and brings it to the front. Shown from a modal
// dialog (`over`), it stays usable beside that dialog.
void showAboutBox(QWidget* over = nullptr);
