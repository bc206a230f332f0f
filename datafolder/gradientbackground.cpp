/*
 * Paints a vertical two-colour gradient across the whole widget, from the top colour to the bottom
 * one.
 */
#include "gradientbackground.h"

#include <QLinearGradient>
#include <QPainter>

namespace velmor::netset {

GradientBackground::GradientBackground(QColor from, QColor to, QWidget* parent)
    : QWidget(parent), from_(from), to_(to) {}

void GradientBackground::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The gradient runs from 0 to the current height on each paint, so it stretches with every
  // resize.
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, from_);
  gradient.setColorAt(1, to_);
  painter.fillRect(rect(), gradient);
}

}  // namespace velmor::netset
