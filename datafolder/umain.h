#pragma once
// The setup window: shows the data folder recorded in ads.ini, lets the user pick
// another one and records it once the folder holds sys.adt.
#include <QMainWindow>
#include <QString>
#include <functional>

#include "folderdialog.h"
#include "inifile/propertystorage.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;

namespace velmor::netset {

class FlatButton;
class GradientBackground;

inline constexpr const char* kFilesMissingText =
    "Files do not exist in the selected folder - Try again";
inline constexpr const char* kLocationSetText = "File location has been set - click on Exit";

class Tfmmain : public QMainWindow {
  Q_OBJECT
 public:
  // `adsIni` is the file that holds the alias entry (beside the program file).
  explicit Tfmmain(const QString& adsIni, QWidget* parent = nullptr);
  ~Tfmmain() override;

  // Components of the window.
  GradientBackground* vg2Background1;
  QLabel* Label2;
  QLabel* dunmere;  // the current location
  QLabel* Label1;
  QLabel* lblerror;  // the status line
  FlatButton* btnSet;
  FlatButton* btnExit;
  FolderDialog dlgdir;
  ini::IniFileObject tblads;
  ini::PropertyStorage iniprop;
  QMenuBar* MainMenu1;
  QMenu* File1;
  QAction* SetLocation1;
  QAction* Exit1;
  QAction* Help1;

  // The test for a folder's sys.adt; tests answer it for folders they cannot make.
  std::function<bool(const QString& path)> fileExists;
  // The test it starts with: a file, not a folder that merely carries the name.
  static bool isSystemTableFile(const QString& path);

  void FormShow();
  void btnSetClick();
  void btnExitClick();
  void Help1Click();

 signals:
  // The close was accepted and the stored value saved (or its failure shown).
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildComponents();
  void bindHandlers();
  QString heldValue() const;
  void showHeldValue();
  void saveStoredValue();

  bool shownBefore_ = false;
  bool saved_ = false;
};

}  // namespace velmor::netset

// The one instance, created by the program body.
extern velmor::netset::Tfmmain* fmmain;
