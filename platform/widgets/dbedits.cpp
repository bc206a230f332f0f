/*
 * Implements the four single-line editors on one pattern. Each wires its FieldLink's show callback
 * to put the field into the text and its write callback to put the text into the field, throwing
 * when the text is no value. Its textEdited signal starts a change or, when the row refuses, shows
 * the field again. Keys pass through preKey, which runs the custom handler, Escape and the
 * begin-change check before the base editor sees them. Leaving runs leave, which hands the text
 * over and emits exited(). The date editor also writes at once whenever its text becomes a whole
 * date or empty, and the time editor converts between text and QTime through its static format and
 * parse.
 */
#include "dbedits.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSignalBlocker>

#include "core/errors.h"
#include "core/guard.h"
#include "dataset/settings.h"
#include "widgets/datetimetext.h"

namespace velmor {

namespace {

// The steps every single-line editor takes on a key; false when the key is done with.
template <typename Editor>
bool preKey(Editor* editor, FieldLink& link, const KeyHandler& handler, QKeyEvent* event) {
  // A true result from runKeyHandler ends the key here; the base editor never sees it.
  if (runKeyHandler(handler, event)) return false;
  // Escape is taken only when there is pending text; otherwise it passes on to the base editor
  // like any other key.
  if (event->key() == Qt::Key_Escape && link.isModified()) {
    link.reset();
    editor->selectAll();
    event->accept();
    return false;
  }
  // An editing key on a row that cannot begin a change is eaten, so the text never drifts from the
  // field.
  if (isEditingKey(event) && !tryBeginChange(link)) {
    event->accept();
    return false;
  }
  return true;
}

// Leaving: hand the text over; the exit event follows only when the field took it.
// A text the field refuses keeps the focus in the editor.
template <typename Editor>
void leave(Editor* editor, FieldLink& link, FocusTracker& focus, QFocusEvent* event) {
  if (!focus.leaving(event)) return;
  if (handOverOrHoldFocus(editor, &focus, [&] { link.updateData(); })) emit editor->exited();
}

}  // namespace

// ---------------------------------------------------------------- text

DbTextEdit::DbTextEdit(QWidget* parent) : QLineEdit(parent), link_(this) {
  link_.onShowField = [this] {
    const auto f = link_.field();
    // maxLength counts UTF-16 units, two for a character beyond the first plane (an
    // emoji); the field's own limit (limitToField) is the exact one.
    setMaxLength(f && f->type() == table::FieldType::Character && f->size() > 0 ? 2 * f->size()
                                                                               : 32767);
    setText(f ? f->asString() : QString());
    // Cursor at 0 shows the start of a long text rather than its end.
    setCursorPosition(0);
  };
  link_.onWriteField = [this] { link_.field()->setAsString(text()); };
  link_.limitToField(this);
  connect(this, &QLineEdit::textEdited, this, [this] {
    // The first edit of a clean row begins the change; if the row refuses, reset() puts the
    // field's text back, undoing the keystroke.
    if (!link_.isEditing() && !tryBeginChange(link_)) return link_.reset();
    link_.markModified();
  });
}

void DbTextEdit::bind(data::DataSource* source, const QString& fieldName) {
  link_.setFieldName(fieldName);
  link_.setDataSource(source);
}

void DbTextEdit::keyPressEvent(QKeyEvent* event) {
  if (preKey(this, link_, keyHandler_, event)) QLineEdit::keyPressEvent(event);
}

void DbTextEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (focus_.entering(event)) emit entered();
}

void DbTextEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  leave(this, link_, focus_, event);
}

// ---------------------------------------------------------------- mask

DbMaskEdit::DbMaskEdit(QWidget* parent) : MaskEdit(parent), link_(this) {
  link_.onShowField = [this] {
    const auto f = link_.field();
    // A width of 0 for a non-Character field or when there is no field.
    setStoredWidth(f && f->type() == table::FieldType::Character ? f->size() : 0);
    setValue(f ? f->asString() : QString());
  };
  link_.onWriteField = [this] {
    // The throw reaches whoever asked for the write, updateData on leaving or before a post; the
    // message tells the user how to get out.
    if (!isAcceptable()) {
      throw Error("Invalid input value: the entry is not complete. Press Esc to abandon the change.");
    }
    link_.field()->setAsString(value());
  };
  // A mask is cut to the field's width (onShowField); free text stops at it.
  link_.limitToField(this, [this] { return editMask().isFreeText(); });
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (!link_.isEditing() && !tryBeginChange(link_)) return link_.reset();
    link_.markModified();
  });
}

void DbMaskEdit::bind(data::DataSource* source, const QString& fieldName) {
  link_.setFieldName(fieldName);
  link_.setDataSource(source);
}

void DbMaskEdit::setEditMask(const QString& notation) {
  MaskEdit::setEditMask(notation);
  // The stored text may hold characters that the old mask could not show.
  if (!link_.isModified()) link_.reset();
}

void DbMaskEdit::keyPressEvent(QKeyEvent* event) {
  if (preKey(this, link_, keyHandler_, event)) MaskEdit::keyPressEvent(event);
}

void DbMaskEdit::focusInEvent(QFocusEvent* event) {
  MaskEdit::focusInEvent(event);
  if (focus_.entering(event)) emit entered();
}

void DbMaskEdit::focusOutEvent(QFocusEvent* event) {
  MaskEdit::focusOutEvent(event);
  leave(this, link_, focus_, event);
}

// ---------------------------------------------------------------- date

DbDateEdit::DbDateEdit(QWidget* parent) : DateEdit(parent), link_(this) {
  link_.onShowField = [this] {
    const auto f = link_.field();
    // A null field shows an empty text rather than a formatted null date.
    setText(f && !f->isNull() ? data::ClientSettings::instance().formatDate(f->asDate())
                              : QString());
  };
  link_.onWriteField = [this] {
    const QString shown = text().trimmed();
    // An emptied text clears the field to null instead of being refused as no date.
    if (shown.isEmpty()) return link_.field()->clear();
    const QDate d = date();
    if (!d.isValid()) throwNotADate();
    link_.field()->setAsDate(d);
  };
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (!link_.isEditing() && !tryBeginChange(link_)) return link_.reset();
    link_.markModified();
    writeIfComplete();
  });
  connect(&data::ClientSettings::instance(), &data::ClientSettings::dateFormatChanged, this,
          [this] {
            // A new date format re-shows the field's value unless the user has pending text, which
            // stays as typed.
            if (!link_.isModified()) link_.reset();
          });
}

void DbDateEdit::bind(data::DataSource* source, const QString& fieldName) {
  link_.setFieldName(fieldName);
  link_.setDataSource(source);
}

void DbDateEdit::pick(const QDate& date) {
  // The popup is hidden first, even when the change below is refused.
  calendarPopup()->hide();
  // Only a row already editing, or one that now begins a change, takes the picked day.
  if (!link_.isEditing() && !link_.beginChange()) return;
  setDate(date);
  link_.markModified();
  link_.updateData();
}

void DbDateEdit::writeIfComplete() {
  // A change is written to the field at once, as soon as the text is a date (or empty).
  if (text().trimmed().isEmpty() || date().isValid()) runGuarded([this] { link_.updateData(); });
}

void DbDateEdit::keyPressEvent(QKeyEvent* event) {
  if (preKey(this, link_, keyHandler_, event)) DateEdit::keyPressEvent(event);
}

void DbDateEdit::focusInEvent(QFocusEvent* event) {
  DateEdit::focusInEvent(event);
  if (focus_.entering(event)) emit entered();
}

void DbDateEdit::onFocusLeft(QFocusEvent* event) { leave(this, link_, focus_, event); }

// ---------------------------------------------------------------- time

DbTimeEdit::DbTimeEdit(QWidget* parent) : QLineEdit(parent), link_(this) {
  // The validator refuses keystrokes that cannot lead to a time, so the write callback sees only
  // times or their beginnings.
  setValidator(new TimeTextValidator(this));
  link_.onShowField = [this] {
    const auto f = link_.field();
    setText(f && !f->isNull() ? format(f->asTime()) : QString());
  };
  link_.onWriteField = [this] {
    const QString shown = text().trimmed();
    if (shown.isEmpty()) return link_.field()->clear();
    const QTime t = parse(shown);
    // Example: "3:75" matches the form but gives an invalid QTime, and is reported with the
    // trimmed text quoted.
    if (!t.isValid()) throw Error("'" + shown.toStdString() + "' is not a valid time");
    link_.field()->setAsTime(t);
  };
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (!link_.isEditing() && !tryBeginChange(link_)) return link_.reset();
    link_.markModified();
  });
}

void DbTimeEdit::bind(data::DataSource* source, const QString& fieldName) {
  link_.setFieldName(fieldName);
  link_.setDataSource(source);
}

QString DbTimeEdit::format(const QTime& time) {
  // QLocale::c() keeps AM and PM in English whatever the user's locale; example: 15:05 gives "3:05
  // PM".
  return time.isValid() ? QLocale::c().toString(time, QStringLiteral("h:mm AP")) : QString();
}

QTime DbTimeEdit::parse(const QString& text) {
  // One or two hour digits, an optional colon with two minute digits, then an optional A or P with
  // an optional M. Blanks are allowed around these parts, so "7 a" matches with no minutes.
  static const QRegularExpression form(
      QStringLiteral("^\\s*(\\d{1,2})(?::(\\d{2}))?\\s*(?:([AaPp])[Mm]?)?\\s*$"));
  const auto m = form.match(text);
  if (!m.hasMatch()) return {};
  // Without A or P the hour is read on a 24-hour clock: "15:15" stays 15:15 and "3:15" is 3:15 in
  // the morning.
  int hour = m.captured(1).toInt();
  // Missing minutes mean on the hour.
  const int minute = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
  const QString half = m.captured(3).toUpper();
  if (!half.isEmpty()) {
    // With a half-day mark only hours 1 to 12 count, so "13 pm" is no time.
    if (hour < 1 || hour > 12) return {};
    // hour % 12 maps 12 to 0 before the PM offset. Example: 3 P gives 3 + 12 = 15, 12 P gives 12
    // and 12 A gives 0.
    hour = hour % 12 + (half == QLatin1String("P") ? 12 : 0);
  }
  return QTime(hour, minute);  // invalid for 25:00 or 3:75
}

void DbTimeEdit::keyPressEvent(QKeyEvent* event) {
  if (preKey(this, link_, keyHandler_, event)) QLineEdit::keyPressEvent(event);
}

void DbTimeEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (focus_.entering(event)) emit entered();
}

void DbTimeEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  leave(this, link_, focus_, event);
}

}  // namespace velmor
