#pragma once
// The about box: the program's picture, name and data version, a short description,
// the maker's notice and a link to the product page. It is created hidden at start-up,
// shown without waiting, and a second About brings the one box to the front.
#include <QDialog>
#include <QLabel>
#include <QPixmap>

class QFrame;
class QPushButton;
class QShowEvent;
class QMouseEvent;
namespace velmor {
class GradientPanel;
}

// A label that reads as a link (blue, underlined, a hand cursor); a left click emits
// clicked().
class LaunchLabel : public QLabel {
  Q_OBJECT
 public:
  explicit LaunchLabel(QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class TfmAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TfmAboutBox(QWidget* parent = nullptr);

  velmor::GradientPanel* Shader1;
  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* lblversion;  // "Version: " and the data version, set at start-up
  QLabel* Comments;
  QLabel* Copyright;
  LaunchLabel* vg2LaunchLabel1;  // the product page
  QPushButton* btnClose;

  void vg2LaunchLabel1Click();
  void btnCloseClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool placed_ = false;
};

extern TfmAboutBox* fmAboutBox;

// Shows the about box without waiting and brings it to the front. Shown from a modal
// dialog (`over`), it stays usable beside that dialog.
void showAboutBox(QWidget* over = nullptr);

// The program's picture (the about box's and the windows' icon).
QPixmap programPicture(int width, int height);
