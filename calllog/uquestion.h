#pragma once
// The Yes/No question: whether a value typed into a field of the main window, and not
// yet in the list behind that field, should be added to that list. The asking code
// presets questionAnswer (umain) to the default answer, shows the window modally and
// reads questionAnswer back; ask() does the three steps. The focus starts on the
// button of the preset, so Enter confirms the default. There is no default or cancel
// button: Escape does nothing, and closing without a button (Alt+F4) keeps the preset.
#include <QDialog>

class QLabel;
class QPushButton;
namespace velmor {
class GradientPanel;
}

class Tfmquestion : public QDialog {
  Q_OBJECT
 public:
  explicit Tfmquestion(QWidget* parent = nullptr);

  // Presets questionAnswer, shows the window modally; true when the answer is "Yes".
  bool ask(const QString& preset);

  velmor::GradientPanel* Shader1;
  QLabel* EllipsLabel1;
  QPushButton* btnYes;
  QPushButton* btnNo;

  void FormShow();
  void btnYesClick();
  void btnNoClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool placed_ = false;
};

extern Tfmquestion* fmquestion;
