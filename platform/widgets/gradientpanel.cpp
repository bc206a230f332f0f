/*
 * Paints a vertical gradient as steps_ flat bands, each a linear mix of from_ and to_, and turns a
 * left press followed by a left release inside the panel into one clicked().
 */
#include "gradientpanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace velmor {

GradientPanel::GradientPanel(QWidget* parent) : QWidget(parent) {
  // paintEvent fills every row across the full width, since band 0 starts at 0 and the last band
  // ends at height(), so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientPanel::setColors(const QColor& from, const QColor& to) {
  from_ = from;
  to_ = to;
  update();
}

void GradientPanel::setSteps(int steps) {
  // A value below 1 becomes 1, so paintEvent never divides by zero.
  steps_ = std::max(1, steps);
  update();
}

QColor GradientPanel::bandColor(int band) const {
  if (steps_ == 1) return from_;
  // t runs from 0 at the top to 1 at the bottom. With 100 steps, band 99 gives t = 1, which is
  // exactly to_.
  const double t = double(std::clamp(band, 0, steps_ - 1)) / double(steps_ - 1);
  // Adding 0.5 before truncating rounds each channel to the nearest integer.
  auto mix = [t](int a, int b) { return int(a + (b - a) * t + 0.5); };
  return QColor(mix(from_.red(), to_.red()), mix(from_.green(), to_.green()),
                mix(from_.blue(), to_.blue()));
}

void GradientPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int h = height();
  for (int band = 0; band < steps_; ++band) {
    // Integer bounds. With h = 50 and 100 steps, band 0 spans 0..0 and is skipped, so a short
    // panel shows fewer, taller bands.
    const int top = h * band / steps_;
    const int bottom = h * (band + 1) / steps_;
    if (bottom > top) painter.fillRect(0, top, width(), bottom - top, bandColor(band));
  }
}

void GradientPanel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
}

void GradientPanel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->pos());
  pressed_ = false;
  if (click) emit clicked();
}

}  // namespace velmor
