#pragma once
// Small rules shared by the data-aware editors: which keys change a text, which focus
// changes count as entering or leaving a control, and the window's key handler.
#include <QString>
#include <functional>

class QFocusEvent;
class QKeyEvent;

namespace velmor {

// A window's key-press handler bound to an editor; returns true when it consumed the
// key (the editor then does nothing with it). It runs inside the handler guard.
using KeyHandler = std::function<bool(QKeyEvent&)>;

// Runs `handler` (when set) on `event`; true when the key was consumed.
bool runKeyHandler(const KeyHandler& handler, QKeyEvent* event);

// Keys that change a line's text: printable characters, Backspace, Delete, cut, paste,
// undo and redo. `multiLine` adds Enter (a new line).
bool isEditingKey(const QKeyEvent* event, bool multiLine = false);

// Focus moved to or from another control of the window. Popups opening and the
// window being activated or deactivated (a message box) do not count.
bool isControlFocusChange(const QFocusEvent* event);

}  // namespace velmor
