#pragma once
// Key rules of the dialogs that have no default and no cancel button: Enter presses the
// focused button and does nothing elsewhere; Escape does nothing.
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

// True when the key was one of the two and has been handled.
inline bool handleDialogEnterAndEscape(QWidget* dialog, QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (auto* button = qobject_cast<QPushButton*>(dialog->focusWidget())) button->click();
    event->accept();
    return true;
  }
  if (key == Qt::Key_Escape) {
    event->accept();
    return true;
  }
  return false;
}
