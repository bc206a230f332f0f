#pragma once
// The update wizard "Installing Updates": a first page that says what will happen, and a
// page that runs the update component and lists what it did with each file.
#include <QDialog>

#include "webupdate/updatesettings.h"
#include "webupdate/webupdate.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace velmor::webupdate {

class UpdateWizard : public QDialog {
  Q_OBJECT
 public:
  explicit UpdateWizard(const UpdateSettings& settings, QWidget* parent = nullptr);

  QLabel* caption() const { return caption_; }
  QListWidget* report() const { return report_; }
  QPushButton* nextButton() const { return next_; }
  QPushButton* cancelButton() const { return cancel_; }
  WebUpdate& update() { return update_; }
  // 0: the first page, 1: the page of the run.
  int page() const;

 private:
  void nextClicked();
  void cancelClicked();
  void updateMessage(const QString& text);
  void updateProgress(qint64 received, qint64 total);
  void updateFinished();
  void reject() override;

  WebUpdate update_;
  QLabel* caption_;
  QStackedWidget* pages_;
  QListWidget* report_;
  QProgressBar* progress_;
  QPushButton* next_;
  QPushButton* cancel_;
};

// Check for upgrades: makes the program's own folder the current folder (so the log and
// the temporary files lie there), then shows the wizard modally.
void checkForUpdates(QWidget* parent, const UpdateSettings& settings);

}  // namespace velmor::webupdate
