#include "core/buttonkeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace velmor {
namespace {

bool isPlainEnter(const QKeyEvent* key) {
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !key->isAutoRepeat();
}

// Watches the application's key presses; a plain Enter that reaches a focused,
// enabled push button clicks it and goes no further.
class EnterPressesButtons : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || button->isCheckable() || !button->isEnabled() || !button->hasFocus()) return false;
    if (!isPlainEnter(static_cast<QKeyEvent*>(event))) return false;
    event->accept();
    button->click();
    return true;
  }
};

}  // namespace

void pressFocusedButtonsOnEnter() {
  // One filter per application object; it goes with the application.
  static QPointer<EnterPressesButtons> installed;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || installed) return;
  installed = new EnterPressesButtons(app);
  app->installEventFilter(installed);
}

}  // namespace velmor
