#pragma once
// Lays a report out into pages. Pass one walks the rows and places every band; pass
// two, once the page count is known, fills in the "Page N of M" texts. A detail band
// is kept whole on one page: when it does not fit in what is left of a page it starts
// the next one. Only a band taller than a whole page's detail area is split, between
// two lines of text, so that nothing is lost.
#include <QDateTime>
#include <QFont>
#include <QRectF>
#include <QString>
#include <vector>

#include "report/report.h"
#include "report/rowsource.h"

class QPaintDevice;

namespace velmor::report {

// Makes the fonts the reports are designed in known to Qt where the system has them
// outside the usual font folders. Metrics and layOut() call it.
void loadDesignFonts();

// The Qt font for a report font, the same for measuring and for drawing.
QFont qfont(const Font& font);

// Font measurements in millimetres on one paint device (the printer drawn on).
class Metrics {
 public:
  explicit Metrics(const QPaintDevice* device) : device_(device) { loadDesignFonts(); }
  double ascent(const Font& font) const;
  double lineHeight(const Font& font) const;
  double textWidth(const Font& font, const QString& text) const;
  struct Line {
    QString text;
    double top;  // from the top of the wrapped block
  };
  // Word-wraps text into lines no wider than `width`; line breaks in the text are kept.
  std::vector<Line> wrap(const Font& font, const QString& text, double width) const;

 private:
  const QPaintDevice* device_;
};

// Everything below is in millimetres from the top-left corner of the paper.
struct PlacedText {
  QString text;
  Font font;
  double x = 0;         // where the text starts
  double baseline = 0;  // its baseline
  QRectF box;           // the element's box; the text is aligned in it and
  Align align = Align::Left;
  bool clipped = false;  // ... cut off at its sides when the element has a width
  bool isPageSet = false;
};

struct PlacedRule {
  double left = 0, top = 0, length = 0, widthPt = 0.75;
};

struct PlacedCheckBox {
  QRectF box;
  bool ticked = false;
  double widthPt = 0.75;
};

struct Page {
  std::vector<PlacedText> texts;
  std::vector<PlacedRule> rules;
  std::vector<PlacedCheckBox> checkBoxes;
};

struct Document {
  QSizeF paper;  // millimetres
  std::vector<Page> pages;
};

// Lays out every row of `rows` (from first() to atEnd()). `printedAt` feeds the date
// variables, so every page shows the same moment. A source without rows gives one
// blank page.
Document layOut(const Report& report, RowSource& rows, const Metrics& metrics,
                const QDateTime& printedAt);

}  // namespace velmor::report
