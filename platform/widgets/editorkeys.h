#pragma once
// Small rules shared by the data-aware editors: which keys change a text, which focus
// changes count as entering or leaving a control, and the window's key handler.
#include <QString>
#include <functional>

class QFocusEvent;
class QKeyEvent;
class QLineEdit;

namespace velmor {

// A window's key-press handler bound to an editor; returns true when it consumed the
// key (the editor then does nothing with it). It runs inside the handler guard.
using KeyHandler = std::function<bool(QKeyEvent&)>;

// Runs `handler` (when set) on `event`; true when the key was consumed.
bool runKeyHandler(const KeyHandler& handler, QKeyEvent* event);

// Keys that change a line's text: printable characters, Backspace, Delete, cut, paste,
// undo and redo. `multiLine` adds Enter (a new line).
bool isEditingKey(const QKeyEvent* event, bool multiLine = false);

// Whether a control is entered or left, from its focus events: a control is left only
// after it was entered, and popups opening or the window being deactivated (a message
// box) leave nothing. So when a handler moves the focus on while the focus is already
// on its way to another control, that other control is neither entered nor left, and
// the window's first focused control is entered when the window is first activated.
class FocusTracker {
 public:
  bool entering(const QFocusEvent* event);  // true when this focus-in enters the control
  bool leaving(const QFocusEvent* event);   // true when this focus-out leaves it
  bool isInside() const { return inside_; }
  // The control keeps the focus after all (its exit was refused): it is still inside.
  void stayInside() { inside_ = true; }

 private:
  bool inside_ = false;
};

// Hands a line editor's text over as the editor is left: `handOver` throws velmor::Error
// to refuse the text, and the focus then goes back into the editor, all of the text
// selected, before the message about it shows; the user puts it right or presses Escape.
// `focus` (may be null) is told first that the editor stays inside, so that the focus
// coming back is no new entry. True when the text was taken.
bool handOverOrHoldFocus(QLineEdit* editor, FocusTracker* focus, const std::function<void()>& handOver);

}  // namespace velmor
