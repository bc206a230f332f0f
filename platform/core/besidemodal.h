#pragma once
// Windows that a modal dialog opens beside itself (help, an about box). While a modal
// dialog runs, every other window is blocked from input unless it belongs to that
// dialog; a window shown from the dialog must stay usable next to it.
class QWidget;

namespace velmor {

// Call before showing `window` on a request from `shownFrom`: when `shownFrom` lies in
// a modal dialog, `window` is tied to that dialog (it belongs to it until the next call)
// and takes input beside it; otherwise any earlier tie is dropped.
void tieToModalDialog(QWidget* window, QWidget* shownFrom);

}  // namespace velmor
