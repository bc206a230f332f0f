#include "maskedit.h"

#include <QSignalBlocker>

namespace velmor {

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textEdited, this, &MaskEdit::contentChanged);
}

void MaskEdit::setEditMask(const QString& notation) {
  notation_ = notation;
  applyMask();
}

void MaskEdit::setStoredWidth(int width) {
  if (width == storedWidth_) return;
  storedWidth_ = width;
  applyMask();
}

void MaskEdit::applyMask() {
  const QString kept = value();
  mask_ = EditMask::parse(notation_).cutTo(storedWidth_);
  {
    QSignalBlocker block(this);
    setInputMask(mask_.qtInputMask());
  }
  setValue(kept);
}

void MaskEdit::setValue(const QString& stored) {
  // The change event means the content changed: showing the same value again (a table
  // opening on an empty view, a refresh) raises nothing.
  const QString before = displayText();
  {
    QSignalBlocker block(this);
    if (mask_.isFreeText()) {
      setText(stored);
    } else {
      // Qt's setText() moves characters past blank required positions, so fill the
      // positions one by one: an insert at a position overwrites exactly that one.
      clear();
      const QString shown = mask_.shownText(stored);
      for (int i = 0; i < shown.size(); ++i) {
        if (!mask_.isFilled(shown, i)) continue;
        setCursorPosition(i);
        insert(QString(shown[i]));
      }
    }
    setCursorPosition(0);
    setModified(false);
  }
  if (displayText() != before) emit contentChanged();
}

QString MaskEdit::value() const {
  return mask_.isFreeText() ? text() : mask_.storedValue(displayText());
}

}  // namespace velmor
