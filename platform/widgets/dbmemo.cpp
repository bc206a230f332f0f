/*
 * Keeps a plain-text editor in step with one field through a FieldLink: onShowField loads the
 * field's text with its CR LF turned into newlines, and onWriteField writes editText(), CR LF
 * again, back to the field. Any change by typing, pasting or setEditText first puts the row into
 * editing, and a refused start reloads the field's value. Focus events become entered() and
 * exited() signals, and leaving the editor hands its pending text to the field.
 */
#include "dbmemo.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>

#include "core/guard.h"
#include "core/nextcontrol.h"

namespace velmor {

namespace {
QString toCrLf(QString text) { return text.replace(QLatin1Char('\n'), QLatin1String("\r\n")); }
QString fromCrLf(QString text) {
  // CR LF pairs are replaced before lone CRs, so "a\r\nb\rc" gives "a\nb\nc"; the other order
  // would turn each CR LF into two line breaks.
  return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
}  // namespace

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent), link_(this) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(false);
  link_.onShowField = [this] {
    const auto f = link_.field();
    // The flag marks the textChanged that setPlainText fires as a load, so showing a value neither
    // starts editing nor marks the link modified.
    showing_ = true;
    setPlainText(f ? fromCrLf(f->asString()) : QString());
    showing_ = false;
  };
  link_.onWriteField = [this] { link_.field()->setAsString(editText()); };
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (showing_) return;
    // When the row cannot enter editing, reset reloads the field's value over the text just
    // changed.
    if (!link_.isEditing() && !tryBeginChange(link_)) return link_.reset();
    link_.markModified();
  });
}

void DbMemo::bind(data::DataSource* source, const QString& fieldName) {
  link_.setFieldName(fieldName);
  link_.setDataSource(source);
}

QString DbMemo::editText() const { return toCrLf(toPlainText()); }

void DbMemo::setEditText(const QString& crlfText) {
  if (!link_.isEditing() && !link_.beginChange()) return;
  setPlainText(fromCrLf(crlfText));  // textChanged marks the change
  link_.markModified();
  moveCursor(QTextCursor::End);
}

void DbMemo::keyPressEvent(QKeyEvent* event) {
  if (runKeyHandler(keyHandler_, event)) return;
  if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier) {
    bool movesOn = false;
    // An unset rule, or one that throws, leaves movesOn false, so Tab is typed into the text.
    runGuarded([&] { movesOn = tabMovesOn_ && tabMovesOn_(); });
    if (movesOn) {
      postNextControl(window());
      event->accept();
      return;
    }
  }
  // Escape is taken only while changes are pending; reset drops them by reloading the field.
  if (event->key() == Qt::Key_Escape && link_.isModified()) {
    link_.reset();
    event->accept();
    return;
  }
  // With multiLine set, Enter and Tab count as edits too; a key is swallowed when editing cannot
  // begin, so the text never differs from a row that is not being edited.
  if (isEditingKey(event, true) && !link_.isEditing() && !tryBeginChange(link_)) {
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void DbMemo::insertFromMimeData(const QMimeData* source) {
  // Paste and drop arrive here without a key press, so they need their own start of editing.
  if (!link_.isEditing() && !tryBeginChange(link_)) return;
  QPlainTextEdit::insertFromMimeData(source);
}

void DbMemo::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  if (focus_.entering(event)) emit entered();
}

void DbMemo::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  if (!focus_.leaving(event)) return;
  // exited() is emitted only when runGuarded reports that the write-back went through.
  if (runGuarded([this] { link_.updateData(); })) emit exited();
}

}  // namespace velmor
