#include "report/layout.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QTextLayout>
#include <algorithm>

namespace velmor::report {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;
constexpr double kEpsilon = 1e-6;

}  // namespace

void loadDesignFonts() {
  static const bool loaded = [] {
    // The reports are designed in Tahoma. Debian's metric-compatible Tahoma (package
    // fonts-wine) lies outside the folders the font configuration searches. Only its
    // regular face: its bold face draws thin, and Qt emboldens the regular one well.
    if (!QFontDatabase::families().contains(QStringLiteral("Tahoma")))
      for (const char* file : {"tahoma.ttf"})
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/") +
                                          QLatin1String(file));
    return true;
  }();
  (void)loaded;
}

QFont qfont(const Font& font) {
  QFont f(font.family);
  f.setPointSizeF(font.pointSize);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  // No ligatures: a reader of the PDF finds "office" as typed, not with an "ffi" glyph.
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

// ---- Metrics: Qt measures in device pixels; the report thinks in millimetres.

double Metrics::ascent(const Font& font) const {
  return QFontMetricsF(qfont(font), device_).ascent() * kMmPerInch / device_->logicalDpiY();
}

double Metrics::lineHeight(const Font& font) const {
  return QFontMetricsF(qfont(font), device_).height() * kMmPerInch / device_->logicalDpiY();
}

double Metrics::textWidth(const Font& font, const QString& text) const {
  return QFontMetricsF(qfont(font), device_).horizontalAdvance(text) * kMmPerInch /
         device_->logicalDpiX();
}

std::vector<Metrics::Line> Metrics::wrap(const Font& font, const QString& text,
                                         double width) const {
  const double pxPerMmX = device_->logicalDpiX() / kMmPerInch;
  const double pxPerMmY = device_->logicalDpiY() / kMmPerInch;
  QString normalised = text;
  normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  const double lineStep = lineHeight(font);

  std::vector<Line> lines;
  double top = 0;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  for (const QString& paragraph : normalised.split(u'\n')) {
    if (paragraph.isEmpty()) {
      lines.push_back({QString(), top});
      top += lineStep;
      continue;
    }
    QTextLayout layout(paragraph, qfont(font), device_);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width * pxPerMmX);
      line.setPosition(QPointF(0, y));
      y += line.height();
      lines.push_back(
          {paragraph.mid(line.textStart(), line.textLength()), top + line.y() / pxPerMmY});
    }
    layout.endLayout();
    top += y / pxPerMmY;
  }
  // Trailing blanks of a wrapped line take no room on paper.
  for (Line& line : lines)
    while (line.text.endsWith(u' ')) line.text.chop(1);
  return lines;
}

namespace {

// What one band puts on paper, with vertical positions from the top of the band and
// horizontal ones from the left edge of the paper.
struct BandItem {
  double top = 0;
  double bottom = 0;
  enum class Kind { Text, Rule, CheckBox } kind = Kind::Text;
  PlacedText text;
  PlacedRule rule;
  PlacedCheckBox checkBox;
};

struct LaidBand {
  double height = 0;
  std::vector<BandItem> items;
};

struct Context {
  const Report& report;
  const Metrics& metrics;
  QDateTime printedAt;
};

QString oneLine(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(u'\n', u' ').replace(u'\r', u' ');
  return text;
}

QString elementText(const Element& e, const RowSource* row, const Context& ctx) {
  switch (e.kind) {
    case ElementKind::Label:
      return e.text;
    case ElementKind::Field:
    case ElementKind::Memo:
    case ElementKind::CheckBox:
      return row ? row->fieldText(e.field) : QString();
    case ElementKind::PrintDate:
      return ctx.printedAt.date().toString(ctx.report.dateFormat);
    case ElementKind::DateTime:
      return ctx.printedAt.date().toString(ctx.report.dateFormat) + u' ' +
             ctx.printedAt.time().toString(ctx.report.timeFormat);
    case ElementKind::PageSet:  // a stand-in until pass two knows the page count
      return ctx.report.pageSetFormat.arg(1).arg(1);
    case ElementKind::Rule:
      break;
  }
  return QString();
}

double alignedX(const QRectF& box, Align align, double textWidth) {
  switch (align) {
    case Align::Left:
      return box.left();
    case Align::Right:
      return box.right() - textWidth;
    case Align::Center:
      return box.center().x() - textWidth / 2;
  }
  return box.left();
}

// The height an element is designed with; a memo grows past it, never below it.
double designedHeight(const Element& e, const Metrics& metrics) {
  switch (e.kind) {
    case ElementKind::Rule:
      return e.lineWidthPt * kMmPerInch / kPointsPerInch;
    case ElementKind::CheckBox:
      return e.height;
    default:
      return e.height > 0 ? e.height : metrics.lineHeight(e.font);
  }
}

BandItem textItem(const Element& e, const QString& text, double left, double top,
                  const Metrics& metrics) {
  const double width = metrics.textWidth(e.font, text);
  const double height = std::max(metrics.lineHeight(e.font), e.height);
  BandItem item;
  item.top = top;
  item.bottom = top + metrics.lineHeight(e.font);
  item.text.text = text;
  item.text.font = e.font;
  item.text.box = QRectF(left, top, e.width > 0 ? e.width : width, height);
  item.text.align = e.align;
  item.text.clipped = e.width > 0;
  item.text.x = alignedX(item.text.box, e.align, width);
  item.text.baseline = top + metrics.ascent(e.font);
  item.text.isPageSet = e.kind == ElementKind::PageSet;
  return item;
}

// Lays out one band for the current row (or none, for header and footer). A memo's
// growth pushes down every element that lies wholly below its designed bottom, and
// the band grows by the most that any memo pushed.
LaidBand layOutBand(const Band& band, const RowSource* row, const Context& ctx) {
  const Metrics& metrics = ctx.metrics;
  const double marginLeft = ctx.report.page.marginLeft;

  std::vector<const Element*> elements;
  for (const Element& e : band.elements) elements.push_back(&e);
  std::stable_sort(elements.begin(), elements.end(),
                   [](const Element* a, const Element* b) { return a->top < b->top; });

  struct Grown {
    double designedBottom;
    double push;  // how far the memo's bottom moved: its own shift plus its growth
  };
  std::vector<Grown> memos;
  auto shiftFor = [&](const Element& e) {
    double shift = 0;
    for (const Grown& m : memos)
      if (m.designedBottom <= e.top + kEpsilon) shift = std::max(shift, m.push);
    return shift;
  };

  LaidBand laid;
  double growth = 0;
  for (const Element* ep : elements) {
    const Element& e = *ep;
    const double top = e.top + shiftFor(e);
    const double left = marginLeft + e.left;
    switch (e.kind) {
      case ElementKind::Rule: {
        BandItem item;
        item.kind = BandItem::Kind::Rule;
        item.top = top;
        item.bottom = top + designedHeight(e, metrics);
        item.rule = {left, top, e.width, e.lineWidthPt};
        laid.items.push_back(item);
        break;
      }
      case ElementKind::CheckBox: {
        BandItem item;
        item.kind = BandItem::Kind::CheckBox;
        item.top = top;
        item.bottom = top + e.height;
        item.checkBox = {QRectF(left, top, e.width, e.height), isTrueText(elementText(e, row, ctx)),
                         e.lineWidthPt};
        laid.items.push_back(item);
        break;
      }
      case ElementKind::Memo: {
        double contentHeight = 0;
        for (const Metrics::Line& line : metrics.wrap(e.font, elementText(e, row, ctx), e.width)) {
          BandItem item = textItem(e, line.text, left, top + line.top, metrics);
          contentHeight = line.top + metrics.lineHeight(e.font);
          laid.items.push_back(item);
        }
        const double designed = designedHeight(e, metrics);
        const double grown = std::max(0.0, contentHeight - designed);
        memos.push_back({e.top + designed, (top - e.top) + grown});
        growth = std::max(growth, memos.back().push);
        break;
      }
      default:
        laid.items.push_back(textItem(e, oneLine(elementText(e, row, ctx)), left, top, metrics));
        break;
    }
  }
  laid.height = band.height + growth;
  return laid;
}

void place(const BandItem& item, double offsetY, Page& page) {
  switch (item.kind) {
    case BandItem::Kind::Text: {
      PlacedText t = item.text;
      t.baseline += offsetY;
      t.box.translate(0, offsetY);
      page.texts.push_back(t);
      break;
    }
    case BandItem::Kind::Rule: {
      PlacedRule r = item.rule;
      r.top += offsetY;
      page.rules.push_back(r);
      break;
    }
    case BandItem::Kind::CheckBox: {
      PlacedCheckBox c = item.checkBox;
      c.box.translate(0, offsetY);
      page.checkBoxes.push_back(c);
      break;
    }
  }
}

// The lowest point at or above `limit` (band coordinates, after `from`) that cuts no
// item in two; `limit` itself when a single item is taller than the room.
double cutBefore(const LaidBand& band, double from, double limit) {
  auto straddled = [&](double y) {
    return std::any_of(band.items.begin(), band.items.end(), [&](const BandItem& i) {
      return i.top < y - kEpsilon && i.bottom > y + kEpsilon;
    });
  };
  if (!straddled(limit)) return limit;
  double best = from;
  for (const BandItem& i : band.items)
    if (i.bottom > best && i.bottom <= limit + kEpsilon && !straddled(i.bottom)) best = i.bottom;
  return best > from + kEpsilon ? best : limit;
}

class Paginator {
 public:
  Paginator(const Context& ctx, Document& doc) : ctx_(ctx), doc_(doc) {
    const PageSetup& setup = ctx.report.page;
    detailTop_ = setup.marginTop + ctx.report.header.height;
    footerTop_ = doc.paper.height() - setup.marginBottom - ctx.report.footer.height;
    // A page with no room for details still takes a sliver, so pagination ends.
    footerTop_ = std::max(footerTop_, detailTop_ + 1.0);
    header_ = layOutBand(ctx.report.header, nullptr, ctx);
    footer_ = layOutBand(ctx.report.footer, nullptr, ctx);
  }

  void add(const LaidBand& band) {
    if (doc_.pages.empty() || (y_ + band.height > footerTop_ + kEpsilon && y_ > detailTop_))
      newPage();
    if (y_ + band.height <= footerTop_ + kEpsilon) {
      for (const BandItem& item : band.items) place(item, y_, doc_.pages.back());
      y_ += band.height;
      return;
    }
    // Taller than a whole page: split it between lines, each piece on a fresh page, so
    // every piece has room and the loop moves on. The last piece ends at the band's
    // end, so the next band follows it on the same page.
    double from = 0;
    while (from < band.height - kEpsilon) {
      if (y_ > detailTop_ + kEpsilon) newPage();
      const double cut = cutBefore(band, from, std::min(band.height, from + (footerTop_ - y_)));
      for (const BandItem& item : band.items)
        if (item.top >= from - kEpsilon && item.top < cut - kEpsilon)
          place(item, y_ - from, doc_.pages.back());
      y_ += cut - from;
      from = cut;
    }
  }

  void newPage() {
    doc_.pages.emplace_back();
    for (const BandItem& item : header_.items)
      place(item, ctx_.report.page.marginTop, doc_.pages.back());
    for (const BandItem& item : footer_.items) place(item, footerTop_, doc_.pages.back());
    y_ = detailTop_;
  }

 private:
  const Context& ctx_;
  Document& doc_;
  LaidBand header_, footer_;
  double detailTop_ = 0, footerTop_ = 0, y_ = 0;
};

// Pass two: now that the page count is known, every page set reads its own numbers.
void fillPageSets(Document& doc, const Report& report, const Metrics& metrics) {
  const int count = static_cast<int>(doc.pages.size());
  for (int i = 0; i < count; ++i)
    for (PlacedText& t : doc.pages[i].texts) {
      if (!t.isPageSet) continue;
      t.text = report.pageSetFormat.arg(i + 1).arg(count);
      const double width = metrics.textWidth(t.font, t.text);
      if (!t.clipped) t.box.setWidth(width);
      t.x = alignedX(t.box, t.align, width);
    }
}

}  // namespace

Document layOut(const Report& report, RowSource& rows, const Metrics& metrics,
                const QDateTime& printedAt) {
  loadDesignFonts();
  Document doc;
  doc.paper = QPageSize(report.page.size).size(QPageSize::Millimeter);
  const Context ctx{report, metrics, printedAt};
  Paginator paginator(ctx, doc);
  rows.first();
  for (; !rows.atEnd(); rows.next()) paginator.add(layOutBand(report.detail, &rows, ctx));
  if (doc.pages.empty()) doc.pages.emplace_back();  // no data: one blank page
  fillPageSets(doc, report, metrics);
  return doc;
}

}  // namespace velmor::report
