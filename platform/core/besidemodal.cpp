#include "core/besidemodal.h"

#include <QWidget>
#include <QWindow>

namespace velmor {

void tieToModalDialog(QWidget* window, QWidget* shownFrom) {
  QWidget* modal = shownFrom ? shownFrom->window() : nullptr;
  if (modal && !modal->isModal()) modal = nullptr;
  window->winId();  // the window handle exists from here on
  if (QWindow* handle = window->windowHandle())
    handle->setTransientParent(modal ? modal->windowHandle() : nullptr);
}

}  // namespace velmor
