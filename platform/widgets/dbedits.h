#pragma once
// Single-line data-aware editors: text, mask, date and time. Each is bound to a data
// source and a field name, puts the row into editing when the user starts typing, and
// hands its text to the field when it is left and before every post. Escape drops the
// pending text. entered() and exited() are the control's enter and exit events: exited()
// comes after the text reached the field, and not at all when the field refused it; the
// focus then goes back into the editor, as if it had never been left.
#include <QLineEdit>

#include "widgets/dateedit.h"
#include "widgets/editorkeys.h"
#include "widgets/fieldlink.h"
#include "widgets/maskedit.h"

namespace velmor {

class DbTextEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit DbTextEdit(QWidget* parent = nullptr);
  void bind(data::DataSource* source, const QString& fieldName);
  FieldLink& link() { return link_; }
  void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }

 signals:
  void entered();
  void exited();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  FieldLink link_;
  KeyHandler keyHandler_;
  FocusTracker focus_;
};

// A masked editor (editmask.h). value() is what the field gets; a text with unfilled
// required positions is refused at the hand-over unless blanks are ignored.
class DbMaskEdit : public MaskEdit {
  Q_OBJECT
 public:
  explicit DbMaskEdit(QWidget* parent = nullptr);
  void bind(data::DataSource* source, const QString& fieldName);
  // A new mask shows the field's value again (a pending text is kept and re-shown).
  void setEditMask(const QString& notation);
  FieldLink& link() { return link_; }
  void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }

 signals:
  void entered();
  void exited();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  FieldLink link_;
  KeyHandler keyHandler_;
  FocusTracker focus_;
};

// A date editor (dateedit.h) on a field. A complete date, an emptied text or a day
// picked in the calendar is written to the field at once; a half-typed date waits for
// the exit or the next post, where a text that is no date is refused.
class DbDateEdit : public DateEdit {
  Q_OBJECT
 public:
  explicit DbDateEdit(QWidget* parent = nullptr);
  void bind(data::DataSource* source, const QString& fieldName);
  FieldLink& link() { return link_; }
  void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }

 signals:
  void entered();
  void exited();

 protected:
  bool mayShowCalendar() const override { return link_.isActive(); }
  void pick(const QDate& date) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  // The text is handed to the field, which refuses one that is no date.
  void onFocusLeft(QFocusEvent* event) override;

 private:
  void writeIfComplete();

  FieldLink link_;
  KeyHandler keyHandler_;
  FocusTracker focus_;
};

// A time of day as hours and minutes on a 12-hour clock with AM/PM ("3:15 PM"). Also
// takes "15:15" and "3:15p"; it takes only what can be part of a time as it is typed,
// and a text that is no whole time is refused at the hand-over.
class DbTimeEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit DbTimeEdit(QWidget* parent = nullptr);
  void bind(data::DataSource* source, const QString& fieldName);
  FieldLink& link() { return link_; }
  void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }

  static QString format(const QTime& time);   // "" for a null time
  static QTime parse(const QString& text);     // invalid when the text is no time

 signals:
  void entered();
  void exited();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  FieldLink link_;
  KeyHandler keyHandler_;
  FocusTracker focus_;
};

}  // namespace velmor
