/*
 * Helpers shared by the editors: running a window's key handler under the guard, telling which
 * keys change text, tracking whether a control counts as entered, and handing a line editor's text
 * over while keeping the focus in it when the text is refused.
 */
#include "editorkeys.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

#include "core/guard.h"

namespace velmor {

bool runKeyHandler(const KeyHandler& handler, QKeyEvent* event) {
  if (!handler) return false;
  bool consumed = false;
  // A handler that throws counts as having consumed the key, so the editor does not act on it.
  if (!runGuarded([&] { consumed = handler(*event); })) consumed = true;
  if (consumed) event->accept();
  return consumed;
}

bool isEditingKey(const QKeyEvent* event, bool multiLine) {
  if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
      event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
      event->matches(QKeySequence::DeleteEndOfWord) ||
      event->matches(QKeySequence::DeleteStartOfWord)) {
    return true;
  }
  switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete: return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: return multiLine;
    default: break;
  }
  // Backspace, Delete and the matched shortcuts count whatever the modifiers; other keys held with
  // Ctrl, Alt or Meta do not.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    return false;
  }
  const QString text = event->text();
  return !text.isEmpty() && (text[0].isPrint() || (multiLine && text[0] == QLatin1Char('\t')));
}

bool FocusTracker::entering(const QFocusEvent* event) {
  if (inside_ || event->reason() == Qt::PopupFocusReason) return false;
  inside_ = true;
  return true;
}

bool FocusTracker::leaving(const QFocusEvent* event) {
  if (!inside_ || event->reason() == Qt::PopupFocusReason ||
      event->reason() == Qt::ActiveWindowFocusReason) {
    return false;
  }
  inside_ = false;
  return true;
}

bool handOverOrHoldFocus(QLineEdit* editor, FocusTracker* focus, const std::function<void()>& handOver) {
  return runGuarded([&] {
    try {
      handOver();
    } catch (...) {
      // The tracker is told first, so the focus-in that setFocus causes is not a new entry;
      // rethrowing lets runGuarded deal with the error and the call return false.
      if (focus) focus->stayInside();
      editor->setFocus(Qt::OtherFocusReason);
      editor->selectAll();
      throw;
    }
  });
}

}  // namespace velmor
