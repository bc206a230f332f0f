#include "flatbutton.h"

#include <QPalette>

namespace velmor::netset {

FlatButton::FlatButton(const QString& text, QColor colour, QWidget* parent)
    : QToolButton(parent), colour_(colour) {
  setText(text);
  setAutoRaise(true);
  setFocusPolicy(Qt::StrongFocus);
  // The colour shows on the flat face as well as on the raised one.
  QPalette p = palette();
  p.setColor(QPalette::Button, colour);
  p.setColor(QPalette::Window, colour);
  setPalette(p);
  setAutoFillBackground(true);
}

}  // namespace velmor::netset
