/*
 * Keeps a check box in step with a logical field through its FieldLink. The link's show callback
 * sets the box from the field with signals blocked. A click is first undone and then redone only
 * once the link lets the row begin a change; after that the field is written and, with
 * post-on-click, the row is posted. A read-only box or an inactive link refuses both the mouse hit
 * and the space key. Focus events pass through a FocusTracker before entered() or exited() is
 * emitted.
 */
#include "dbcheckbox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

#include "core/guard.h"

namespace velmor {

DbCheckBox::DbCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent), link_(this) {
  link_.onShowField = [this] {
    const auto f = link_.field();
    // Blocked so that toggled and stateChanged do not report a shown stored value as a user
    // change; a missing field shows unchecked.
    QSignalBlocker block(this);
    setChecked(f && f->asBoolean());
  };
  link_.onWriteField = [this] { link_.field()->setAsBoolean(isChecked()); };
  guardedConnect(this, &QCheckBox::clicked, this, [](DbCheckBox* self, bool) { self->onClicked(); });
}

void DbCheckBox::bind(data::DataSource* source, const QString& fieldName) {
  link_.setFieldName(fieldName);
  link_.setDataSource(source);
}

bool DbCheckBox::hitButton(const QPoint& pos) const {
  return !readOnly_ && link_.isActive() && QCheckBox::hitButton(pos);
}

void DbCheckBox::onClicked() {
  const bool wanted = isChecked();
  {
    // Until the row takes the change, show what the field holds.
    QSignalBlocker block(this);
    setChecked(!wanted);
  }
  // When the row cannot begin a change, the box keeps the field's value set just above.
  if (!link_.beginChange()) return;
  {
    QSignalBlocker block(this);
    setChecked(wanted);
  }
  link_.markModified();
  link_.updateData();
  if (postOnClick_) link_.dataSource()->dataSet()->post();
}

void DbCheckBox::keyPressEvent(QKeyEvent* event) {
  if (runKeyHandler(keyHandler_, event)) return;
  // Without this the base class would toggle the box on space even though no click could.
  if (event->key() == Qt::Key_Space && (readOnly_ || !link_.isActive())) {
    event->accept();
    return;
  }
  QCheckBox::keyPressEvent(event);
}

void DbCheckBox::focusInEvent(QFocusEvent* event) {
  QCheckBox::focusInEvent(event);
  if (focus_.entering(event)) emit entered();
}

void DbCheckBox::focusOutEvent(QFocusEvent* event) {
  QCheckBox::focusOutEvent(event);
  if (!focus_.leaving(event)) return;
  // exited() follows only when runGuarded's result says the hand-over went through.
  if (runGuarded([this] { link_.updateData(); })) emit exited();
}

}  // namespace velmor
