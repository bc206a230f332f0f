#pragma once
// A flat push button in a colour of its own: no frame until the mouse is over it.
#include <QColor>
#include <QToolButton>

namespace velmor::netset {

class FlatButton : public QToolButton {
  Q_OBJECT
 public:
  FlatButton(const QString& text, QColor colour, QWidget* parent = nullptr);
  QColor colour() const { return colour_; }

 private:
  QColor colour_;
};

}  // namespace velmor::netset
