/*
 * Builds the two browse fields of the window. ButtonEdit places a line edit and a "..." button
 * side by side with no margins, and it sends the button's click to the subclass's browse().
 * FolderEdit and FileNameEdit open their dialog through FileDialogs and replace the text only with
 * a non-empty answer, so a cancelled dialog keeps what was typed. FileNameEdit also opens its
 * dialog on F4.
 */
#include "fieldedits.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "backup/filedialogs.h"
#include "core/guard.h"

namespace velmor::backup {

ButtonEdit::ButtonEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(edit_);
  layout->addWidget(button_);
  button_->setText(QStringLiteral("..."));
  // The button takes no focus and the widget hands its focus to the line edit, so tabbing to the
  // field puts the cursor straight into the text.
  button_->setFocusPolicy(Qt::NoFocus);
  setFocusProxy(edit_);
  setFocusPolicy(Qt::StrongFocus);
  guardedConnect(button_, &QToolButton::clicked, this, &ButtonEdit::onButtonClicked);
}

void ButtonEdit::onButtonClicked(bool) { browse(); }

QString ButtonEdit::text() const { return edit_->text(); }
void ButtonEdit::setText(const QString& text) { edit_->setText(text); }

void FolderEdit::browse() {
  const QString chosen = FileDialogs::existingFolder(window(), text());
  if (!chosen.isEmpty()) setText(QDir::toNativeSeparators(chosen));
}

FileNameEdit::FileNameEdit(QWidget* parent) : ButtonEdit(parent) {
  lineEdit()->installEventFilter(this);
}

void FileNameEdit::browse() {
  const QString name = text();
  const bool hasFolder = name.contains('/') || name.contains('\\');
  // Example: "callfiles.zip" with initial folder "C:/data" starts at "C:/data/callfiles.zip".
  // "D:\x\a.zip", or any text with an empty initial folder, starts at the text as typed.
  const QString start = hasFolder || initialDir_.isEmpty() ? name : initialDir_ + '/' + name;
  const QString chosen = FileDialogs::saveFileName(window(), dialogTitle_, start, filter_);
  if (!chosen.isEmpty()) setText(QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath()));
}

bool FileNameEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4) {
    // F4 reaches browse() through runGuarded, just as the button's click does through
    // guardedConnect, and the key is consumed.
    runGuarded([this] { browse(); });
    return true;
  }
  return ButtonEdit::eventFilter(watched, event);
}

}  // namespace velmor::backup
