#pragma once
// A background panel painted as a gradient from one colour at the top to another at
// the bottom, in a given number of flat bands. Child controls lie on it; a click on
// the panel itself (not on a child) emits clicked().
#include <QColor>
#include <QWidget>

namespace velmor {

class GradientPanel : public QWidget {
  Q_OBJECT
 public:
  explicit GradientPanel(QWidget* parent = nullptr);

  void setColors(const QColor& from, const QColor& to);
  void setSteps(int steps);  // at least 1
  QColor fromColor() const { return from_; }
  QColor toColor() const { return to_; }
  int steps() const { return steps_; }

  // The colour of band `band` (0 = top) of `steps()` bands.
  QColor bandColor(int band) const;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QColor from_ = QColor(240, 251, 255);
  QColor to_ = QColor(192, 192, 192);
  int steps_ = 100;
  bool pressed_ = false;
};

}  // namespace velmor
