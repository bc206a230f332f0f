/*
 * A two-page dialog that runs one WebUpdate. On the welcome page, Next switches to the run page
 * and starts the update; its messages fill a list and its progress drives a bar. When the update
 * finishes, Next works as Finish and Cancel becomes Close. Rejecting the dialog at any time
 * cancels the update first. checkForUpdates makes the program's folder current before showing the
 * dialog modally, so relative paths in the settings resolve there.
 */
#include "webupdate/updatewizard.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/guard.h"

namespace velmor::webupdate {
namespace {

const char* const kCaption = "Installing Updates";

QFont captionFont() {
  QFont font(QStringLiteral("Verdana"));
  font.setPixelSize(12);
  font.setBold(true);
  return font;
}

}  // namespace

UpdateWizard::UpdateWizard(const UpdateSettings& settings, QWidget* parent)
    : QDialog(parent), update_(settings) {
  setWindowTitle(QString::fromUtf8(kCaption));
  resize(460, 320);

  caption_ = new QLabel(QString::fromUtf8(kCaption));
  caption_->setFont(captionFont());

  auto* welcome = new QLabel(
      QStringLiteral("This wizard looks on the maker's web site for newer versions of the "
                     "program's files and installs them. Only files signed by the maker are "
                     "installed.\n\nClick Next to start."));
  welcome->setWordWrap(true);
  welcome->setAlignment(Qt::AlignTop | Qt::AlignLeft);

  auto* runPage = new QWidget;
  report_ = new QListWidget;
  progress_ = new QProgressBar;
  progress_->setRange(0, 100);
  progress_->setValue(0);
  auto* runLayout = new QVBoxLayout(runPage);
  runLayout->setContentsMargins(0, 0, 0, 0);
  runLayout->addWidget(report_);
  runLayout->addWidget(progress_);

  pages_ = new QStackedWidget;
  pages_->addWidget(welcome);
  pages_->addWidget(runPage);

  next_ = new QPushButton(QStringLiteral("&Next >"));
  next_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(next_);
  buttons->addWidget(cancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption_);
  layout->addWidget(pages_, 1);
  layout->addLayout(buttons);

  guardedConnect(next_, &QPushButton::clicked, this, [](UpdateWizard* w, bool) { w->nextClicked(); });
  guardedConnect(cancel_, &QPushButton::clicked, this, [](UpdateWizard* w, bool) { w->cancelClicked(); });
  guardedConnect(&update_, &WebUpdate::message, this, &UpdateWizard::updateMessage);
  guardedConnect(&update_, &WebUpdate::progress, this, &UpdateWizard::updateProgress);
  guardedConnect(&update_, &WebUpdate::finished, this, &UpdateWizard::updateFinished);
}

int UpdateWizard::page() const { return pages_->currentIndex(); }

void UpdateWizard::nextClicked() {
  // On the run page Next reads Finish. It closes the dialog only once the update has stopped, and
  // clicks during a run do nothing.
  if (page() == 1) {  // "Finish" once the run is over
    if (!update_.running()) accept();
    return;
  }
  pages_->setCurrentIndex(1);
  // Next stays disabled until updateFinished, so start() cannot be called a second time from here.
  next_->setEnabled(false);
  next_->setText(QStringLiteral("&Finish"));
  update_.start();
}

void UpdateWizard::cancelClicked() { reject(); }

// Overriding reject covers Escape and the window's close button as well as Cancel.
void UpdateWizard::reject() {
  // A running update is stopped first; its temporary file goes with it.
  update_.cancel();
  QDialog::reject();
}

void UpdateWizard::updateMessage(const QString& text) {
  report_->addItem(text);
  report_->scrollToBottom();
}

void UpdateWizard::updateProgress(qint64 received, qint64 total) {
  // Shows the percentage of total, clamped to 0..100; a zero or unknown total shows 0. For
  // example, 30000 of 120000 bytes shows 25.
  progress_->setValue(total > 0 ? int(qBound(qint64(0), received * 100 / total, qint64(100))) : 0);
}

void UpdateWizard::updateFinished() {
  progress_->setValue(100);
  next_->setEnabled(true);
  cancel_->setText(QStringLiteral("Close"));
}

void checkForUpdates(QWidget* parent, const UpdateSettings& settings) {
  // Changing the current folder affects the whole process, not only this dialog.
  QDir::setCurrent(QCoreApplication::applicationDirPath());
  UpdateWizard wizard(settings, parent);
  wizard.exec();
}

}  // namespace velmor::webupdate
