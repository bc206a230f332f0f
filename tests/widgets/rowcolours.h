#pragma once
// How a row of an item view looks on screen: the colour that fills most of it and the
// colour of its text, told apart by their contrast, so a test can say whether the row
// can be read.
#include <QAbstractItemView>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace velmor::testing {

// The contrast ratio of two colours (1 for the same colour, 21 for black on white).
inline double contrast(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct RowLook {
  QColor background;
  QColor text;  // the pixel that stands out most from the background
  double contrast() const { return testing::contrast(background, text); }
};

// The row `row` of `view` as its viewport draws it now.
inline RowLook rowLook(QAbstractItemView* view, int row) {
  QRect area;
  const QAbstractItemModel* model = view->model();
  for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
    area |= view->visualRect(model->index(row, c, view->rootIndex()));
  const QImage image = view->viewport()->grab(area).toImage();
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  RowLook look;
  int most = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) most = it.value(), look.background = QColor(it.key());
  look.text = look.background;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (testing::contrast(look.background, QColor(it.key())) > look.contrast()) look.text = QColor(it.key());
  return look;
}

}  // namespace velmor::testing
