#pragma once
// The options dialog: the system-wide options of the System record and the country of
// the Phone mask record, and, behind the hidden Edit menu's Ctrl+M, the phone input
// mask of each country. Every check box and the country list post their record at once;
// a changed mask is posted only by Close (button or File menu). Any other way of
// closing (the close box, Alt+F4) drops a mask change, so that nothing posts it later.
// The main window runs its set-up after the dialog, which applies what was stored.
#include <QDialog>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
namespace velmor {
class DbCheckBox;
class DbListCombo;
class DbTextEdit;
class GradientPanel;
}  // namespace velmor

class TfmOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TfmOptions(QWidget* parent = nullptr);

  velmor::GradientPanel* Shader1;
  QLabel* lblHeading;

  // The options, top to bottom; each label lies to the right of its check box.
  velmor::DbCheckBox* echkTabs;                  // qopt02
  velmor::DbCheckBox* echknoadding;              // qopt10
  velmor::DbCheckBox* echknoreguarding;          // qopt11
  velmor::DbCheckBox* echkautoadd;               // qopt03
  velmor::DbCheckBox* echkChangeCompanyHeading;  // qopt04
  velmor::DbCheckBox* chkdate;                   // qopt20
  QLabel* lblTabs;
  QLabel* lblnoadding;
  QLabel* lblnoreguarding;
  QLabel* lblautoadd;
  QLabel* lblChangeCompanyHeading;
  QLabel* lbldate;

  velmor::DbListCombo* eCountryList;
  QLabel* lblCountry;

  // The phone mask editors, shown only after Ctrl+M.
  velmor::DbTextEdit* eusmask;
  velmor::DbTextEdit* ecanadamask;
  velmor::DbTextEdit* eaustraliamask;
  velmor::DbTextEdit* eukmask;
  velmor::DbTextEdit* eother1mask;
  QLabel* lblusmask;
  QLabel* lblcanadamask;
  QLabel* lblaustraliamask;
  QLabel* lblukmask;
  QLabel* lblother1mask;

  QPushButton* btnClose;

  QMenuBar* TBToolbar1;
  QMenu* Edit1;  // hidden; its item still answers Ctrl+M
  QAction* Close1;
  QAction* ShowPhoneEntryMask1;
  QAction* Help2;
  QAction* About1;

  void FormShow();
  void ShowPhoneEntryMask1Click();
  void Close1Click();
  void Help2Click();
  void About1Click();

  // Closing without Close: a pending mask change is dropped.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void createMenuBar();
  void createOptions();
  void createCountryAndMasks();
  void setTabOrder();
  void setMasksVisible(bool visible);
  QList<velmor::DbTextEdit*> maskEditors() const;
  QList<QLabel*> maskLabels() const;

  bool placed_ = false;
};

extern TfmOptions* fmOptions;
