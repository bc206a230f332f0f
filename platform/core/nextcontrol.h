#pragma once
// The posted request that moves the focus to the next control in tab order, after the
// key that asked for it has been handled (the Enter-as-Tab rule of the entry fields).
class QWidget;

namespace velmor {

// Queues the move; when it runs, the focus goes from whichever control has it then
// to the next focusable control of `window`'s tab chain.
void postNextControl(QWidget* window);

// Moves the focus at once from `from` to the next focusable control in its tab chain.
void focusNextControl(QWidget* from);

// Moves the focus to `target` at once, with the focus-out and focus-in of an ordinary
// move, also right after a modal dialog over its window has closed: the window system
// activates the window again only later, and a focus set in an inactive window sends no
// events, so the control that had the focus would never be left.
void focusControl(QWidget* target);

}  // namespace velmor
