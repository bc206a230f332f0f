/*
 * Moves keyboard focus along the tab chain: postNextControl defers the step with a zero-delay
 * timer, so the key that asked for it is handled first, and focusNextControl takes the step.
 */
#include "nextcontrol.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace velmor {

void focusNextControl(QWidget* from) {
  if (!from) return;
  QWidget* w = from->nextInFocusChain();
  while (w && w != from) {
    // Skips hidden, disabled and non-tab-focusable controls, controls of other windows and
    // controls that pass focus to a proxy; the loop ends after coming back to `from`.
    if (w->isVisibleTo(from->window()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
        w->window() == from->window() && !w->focusProxy()) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
    w = w->nextInFocusChain();
  }
}

void focusControl(QWidget* target) {
  if (!target) return;
  QWidget* window = target->window();
  if (window->isVisible() && !window->isActiveWindow() && !QApplication::activeModalWidget())
    QApplication::setActiveWindow(window);
  target->setFocus(Qt::OtherFocusReason);
}

void postNextControl(QWidget* window) {
  QPointer<QWidget> target = window ? window->window() : nullptr;
  QTimer::singleShot(0, [target] {
    if (!target) return;
    QWidget* current = QApplication::focusWidget();
    if (!current || current->window() != target) current = target->focusWidget();
    if (current) focusNextControl(current);
  });
}

}  // namespace velmor
