#pragma once
// A data-aware memo: word wrap, a vertical scroll bar, Enter starts a new line. The
// field holds its paragraphs separated by CR LF, as the stored texts do; editText()
// gives the text in that form, as the memo shows it (pending changes included).
// Whether Tab moves on to the next control or is typed into the text is the window's
// rule, asked at every Tab.
#include <QPlainTextEdit>
#include <functional>

#include "widgets/editorkeys.h"
#include "widgets/fieldlink.h"

namespace velmor {

class DbMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit DbMemo(QWidget* parent = nullptr);
  void bind(data::DataSource* source, const QString& fieldName);
  FieldLink& link() { return link_; }
  void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }
  // True: Tab moves to the next control; false or unset: a tab character is typed.
  void setTabMovesOn(std::function<bool()> rule) { tabMovesOn_ = std::move(rule); }

  QString editText() const;  // CR LF between paragraphs
  // Replaces the text as the user's change: the row goes into editing and the field
  // gets the text at the next hand-over. The caret goes to the end.
  void setEditText(const QString& crlfText);

 signals:
  void entered();
  void exited();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  FieldLink link_;
  KeyHandler keyHandler_;
  FocusTracker focus_;
  std::function<bool()> tabMovesOn_;
  bool showing_ = false;
};

}  // namespace velmor
