#pragma once
// A background that fills its area with a gradient from one colour at the top to
// another at the bottom.
#include <QColor>
#include <QWidget>

namespace velmor::netset {

class GradientBackground : public QWidget {
  Q_OBJECT
 public:
  GradientBackground(QColor from, QColor to, QWidget* parent = nullptr);
  QColor fromColour() const { return from_; }
  QColor toColour() const { return to_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor from_;
  QColor to_;
};

}  // namespace velmor::netset
