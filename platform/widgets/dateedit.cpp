/*
 * A line editor for dates, with a calendar popup opened by its trailing button, by F4 or by
 * Alt+Down. A validator and a textEdited handler shape typing: eight bare digits are rewritten as
 * the formatted date they spell. Leaving the editor with a half-typed date throws an Error from
 * inside handOverOrHoldFocus. Subclasses can change when the calendar opens, what a picked day
 * does and what leaving the editor does.
 */
#include "widgets/dateedit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/guard.h"
#include "dataset/settings.h"
#include "widgets/datetimetext.h"
#include "widgets/editorkeys.h"

namespace velmor {
namespace {

// Draws a 16-pixel calendar icon: a frame, a coloured header band and a grid of two rows of three
// day dots.
QIcon calendarGlyph() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(70, 70, 70));
  p.setBrush(Qt::white);
  p.drawRect(1, 2, 13, 12);
  p.fillRect(2, 3, 12, 3, QColor(60, 110, 180));
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 3; ++col) p.fillRect(3 + col * 4, 8 + row * 3, 2, 2, QColor(90, 90, 90));
  }
  return QIcon(pixmap);
}

}  // namespace

DateEdit::DateEdit(QWidget* parent)
    : QLineEdit(parent), popup_(new QWidget(this, Qt::Popup)), calendar_(new QCalendarWidget(popup_)) {
  auto* layout = new QVBoxLayout(popup_);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(calendar_);
  calendar_->setGridVisible(false);
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  // clicked covers a mouse pick and activated covers Enter or a double-click; both close the
  // popup.
  guardedConnect(calendar_, &QCalendarWidget::clicked, this, &DateEdit::pick);
  guardedConnect(calendar_, &QCalendarWidget::activated, this, &DateEdit::pick);

  QAction* drop = addAction(calendarGlyph(), QLineEdit::TrailingPosition);
  drop->setToolTip(QString());
  connect(drop, &QAction::triggered, this, &DateEdit::showCalendar);

  setValidator(new DateTextValidator(this));
  // Eight digits are shown as the date they spell, with its separators. Connected
  // first, so that every later handler of the typing sees the date text.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!isDigitsOnlyDate(text)) return;
    if (const QDate typed = parseTypedDate(text); typed.isValid()) setDate(typed);
  });
}

QDate DateEdit::date() const { return parseTypedDate(text()); }

void DateEdit::setDate(const QDate& date) { setText(data::ClientSettings::instance().formatDate(date)); }

bool DateEdit::isCalendarKey(const QKeyEvent* event) {
  return event->key() == Qt::Key_F4 ||
         (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
}

void DateEdit::showCalendar() {
  if (!mayShowCalendar()) return;
  const QDate shown = date();
  calendar_->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
  popup_->adjustSize();
  // Opens with the popup's right edge on the editor's right edge, just below the editor.
  popup_->move(mapToGlobal(QPoint(width() - popup_->width(), height())));
  popup_->show();
  calendar_->setFocus();
}

void DateEdit::pick(const QDate& date) {
  // The popup is hidden before the text changes.
  popup_->hide();
  setDate(date);
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
  if (isCalendarKey(event)) {
    showCalendar();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  onFocusLeft(event);
}

void DateEdit::onFocusLeft(QFocusEvent* event) {
  // A popup opening or the window losing the activation leaves nothing.
  const bool left = event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
  if (!left) return;
  handOverOrHoldFocus(this, nullptr, [this] {
    if (isHalfTyped()) throwNotADate();
  });
}

void DateEdit::throwNotADate() const { throw Error("'" + text().trimmed().toStdString() + "' is not a valid date"); }

}  // namespace velmor
