/*
 * Turns laid-out pages, whose positions are in millimetres, into painter calls, and drives a
 * QPrinter through a page range and a copy count. printDocument turns the printer's logical DPI
 * into dots per millimetre and passes those scales to drawPage for each page it prints. drawPage
 * wraps its work in save and restore, so one page's font, pen, brush or clip does not carry into
 * the next. The optional beforePage callback gets the running count and the total before each page
 * and can stop the job.
 */
#include "report/render.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <algorithm>

namespace velmor::report {

namespace {

// A point is 1/72 inch and an inch is 25.4 mm, so a 0.75 pt rule is about 0.265 mm thick.
constexpr double kMmPerPoint = 25.4 / 72.0;

}  // namespace

void drawPage(QPainter& painter, const Page& page, double sx, double sy) {
  // Scales a millimetre rectangle into device units; at 600 dpi sx is about 23.62, so a box 10 mm
  // wide becomes about 236 dots.
  auto rect = [&](const QRectF& r) {
    return QRectF(r.left() * sx, r.top() * sy, r.width() * sx, r.height() * sy);
  };
  painter.save();
  painter.setPen(Qt::black);
  for (const PlacedText& t : page.texts) {
    if (t.text.isEmpty()) continue;
    painter.setFont(qfont(t.font));
    if (t.clipped) {
      // Cut at the sides only: a tall glyph is never cut at its top or bottom.
      QRectF clip = rect(t.box);
      // The clip grows by its own height above and below, so a box running from 40 to 60 dots
      // clips from 20 to 80.
      clip.setTop(clip.top() - clip.height());
      clip.setBottom(clip.bottom() + clip.height());
      painter.setClipRect(clip);
    }
    painter.drawText(QPointF(t.x * sx, t.baseline * sy), t.text);
    // Clipping is switched off after each clipped text, so later texts, rules and check boxes are
    // drawn unclipped.
    if (t.clipped) painter.setClipping(false);
  }
  for (const PlacedRule& r : page.rules) {
    // The rule is a filled rectangle reaching down from its top, with its point thickness turned
    // into millimetres before scaling.
    const double thickness = r.widthPt * kMmPerPoint;
    painter.fillRect(rect(QRectF(r.left, r.top, r.length, thickness)), Qt::black);
  }
  for (const PlacedCheckBox& c : page.checkBoxes) {
    // The frame pen is at least one dot, so a thin frame still shows at low resolution.
    const double pen = std::max(c.widthPt * kMmPerPoint * sx, 1.0);
    painter.setPen(QPen(Qt::black, pen));
    painter.setBrush(Qt::NoBrush);
    const QRectF box = rect(c.box);
    // The stroke is centred on the path, so the rectangle is inset by half the pen to keep the
    // stroke inside the box.
    painter.drawRect(box.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
    if (c.ticked) {
      QPainterPath tick;
      // The tick's points are fractions of the box, so the tick scales with its side.
      tick.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.55);
      tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.78);
      tick.lineTo(box.left() + box.width() * 0.82, box.top() + box.height() * 0.25);
      painter.setPen(QPen(Qt::black, pen * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.drawPath(tick);
    }
  }
  painter.restore();
}

bool printDocument(const Document& doc, QPrinter& printer, PageRange range, int copies,
                   const std::function<bool(int, int)>& beforePage) {
  const int count = static_cast<int>(doc.pages.size());
  // Clamps the range to the document; with 10 pages, from 12 and to 0 gives first 10 and last 10.
  const int first = range.from > 0 ? std::min(range.from, count) : 1;
  const int last = range.to > 0 ? std::clamp(range.to, first, count) : count;
  // The total counts each page of each copy: pages 2 to 4 with 3 copies gives 9, and copies below
  // 1 count as one.
  const int total = (last - first + 1) * std::max(copies, 1);

  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const double sx = printer.logicalDpiX() / 25.4;
  const double sy = printer.logicalDpiY() / 25.4;
  int printed = 0;
  // Copies are collated: the whole range prints before the next copy starts.
  for (int copy = 0; copy < std::max(copies, 1); ++copy)
    for (int p = first; p <= last; ++p) {
      // The callback runs before the page is drawn, so false on the first call prints nothing, and
      // abort drops the job.
      if (beforePage && !beforePage(printed, total)) {
        printer.abort();
        return false;
      }
      // A printer painter already starts on a page, so newPage runs only between pages to avoid a
      // blank first sheet.
      if (printed > 0) printer.newPage();
      // The range is 1-based and the page vector is 0-based.
      drawPage(painter, doc.pages[p - 1], sx, sy);
      ++printed;
    }
  return painter.end();
}

}  // namespace velmor::report
