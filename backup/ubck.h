#pragma once
// The backup and restore window: copies the data folder's files into a ZIP archive and
// extracts an archive back into the folder. The data folder comes from the alias entry
// in ads.ini; the archive name and its dialog's start folder are kept under the product
// key from one run to the next.
#include <QMainWindow>
#include <functional>

#include "backup/archive.h"
#include "inifile/propertystorage.h"

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;

namespace velmor::backup {
class FolderEdit;
class FileNameEdit;
}  // namespace velmor::backup

// The alias value without its table-type suffix: trailing blanks and control characters
// removed, then the last two characters (";A") dropped.
QString StripAliasSuffix(const QString& alias);

// Fills the window with the teal-to-silver gradient.
class TGradientBackground : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class TfmBack : public QMainWindow {
  Q_OBJECT
 public:
  // `argument` is the program's first command-line argument; `adsIni` the ini file that
  // holds the alias entry; `inUse` tells whether a file is held open by another program.
  TfmBack(const QString& argument, const QString& adsIni, velmor::backup::InUseCheck inUse,
          QWidget* parent = nullptr);
  ~TfmBack() override;

  // The ads.ini beside the program file.
  static QString defaultAdsIni();

  // The components, by their names in the window definition.
  TGradientBackground* vg2Background1;
  QLabel* Label1;
  QLabel* Label4;
  QLabel* Label2;
  velmor::backup::FolderEdit* pathFrom;
  QLabel* Label3;
  velmor::backup::FileNameEdit* efilelocation;
  QLabel* lblMessage;
  QPushButton* btnBackup;
  QPushButton* btnRestore;
  QProgressBar* Progress;
  QPushButton* btnExit;
  QLabel* lblprogress;
  QAction* BackupArchivefiles1;
  QAction* N3;
  QAction* RestoreSavedfiles1;
  QAction* N2;
  QAction* Exit1;
  QAction* Help2;
  QAction* N1;
  QAction* About1;

  // The handlers.
  void FormShow();
  void Button1Click();
  void btnRestoreClick();
  void btnCloseClick();
  void Help2Click();
  void About1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void createComponents();
  void createMenu();
  void bindHandlers();
  void loadArchiveSettings();
  void saveArchiveSettings();
  void showProgress(int position);
  void setProgressText(const QString& text);
  // Runs an operation's work; when it fails, the progress display is taken away and the
  // buttons it disabled are enabled again before the failure goes on to the error box.
  void failedRunResets(QPushButton* otherFunction, const std::function<void()>& work);
  QString dataFolder() const;
  QString archivePath() const;

  QString argument_;
  velmor::backup::InUseCheck inUse_;
  // ads.ini and the one stored value: the alias entry as read at the first show.
  velmor::ini::IniFileObject tblads;
  velmor::ini::PropertyStorage iniprop;
  bool shown_ = false;
};

extern TfmBack* fmBack;
