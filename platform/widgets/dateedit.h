#pragma once
// A date editor in the program's short date format, with a drop-down calendar (the
// button at its right, Alt+Down or F4). It takes only what can be part of a date as it
// is typed (datetimetext.h); eight digits typed without separators become the date
// they spell. A half-typed date left behind is refused: the focus goes back into the
// editor, which shows the message. The data-aware date editor (dbedits.h) is one of
// these bound to a field, which hands its text to the field when it is left instead.
#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

namespace velmor {

class DateEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit DateEdit(QWidget* parent = nullptr);

  QDate date() const;  // the date the editor shows; invalid when none
  void setDate(const QDate& date);  // shown in the short date format; empty when invalid
  // A text that is not empty and not yet a whole date.
  bool isHalfTyped() const { return !text().isEmpty() && !date().isValid(); }

  void showCalendar();
  QCalendarWidget* calendar() const { return calendar_; }
  static bool isCalendarKey(const QKeyEvent* event);

 protected:
  // Whether the calendar may open now, and what a day picked in it does.
  virtual bool mayShowCalendar() const { return true; }
  virtual void pick(const QDate& date);
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // What the focus leaving the editor does: a half-typed date is refused.
  virtual void onFocusLeft(QFocusEvent* event);
  // Refuses the text shown, which is no date.
  [[noreturn]] void throwNotADate() const;
  QWidget* calendarPopup() const { return popup_; }

 private:
  QWidget* popup_;
  QCalendarWidget* calendar_;
};

}  // namespace velmor
