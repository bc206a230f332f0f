#pragma once
// A band report described in millimetres: the page, a header and a footer band printed
// on every page, and a detail band printed once per row of a RowSource. Elements sit at
// millimetre positions from the left margin and from the top of their band. The layout
// (layout.h) turns a report and its rows into pages; printing (printing.h) draws them.
#include <QPageSize>
#include <QString>
#include <vector>

namespace velmor::report {

struct Font {
  QString family = QStringLiteral("Tahoma");
  double pointSize = 10;
  bool bold = false;
  bool italic = false;
};

enum class Align { Left, Center, Right };

enum class ElementKind {
  Label,      // a fixed text
  Field,      // one line: a field's text of the current row
  Memo,       // a field's text, word-wrapped; grows downward to show all of it
  CheckBox,   // a square, ticked when the field reads as true (isTrueText)
  Rule,       // a horizontal line `width` long, `lineWidthPt` thick
  PrintDate,  // the date the print started, in Report::dateFormat
  DateTime,   // date and time the print started
  PageSet,    // the page number with the page count, in Report::pageSetFormat
};

struct Element {
  ElementKind kind = ElementKind::Label;
  QString name;   // for finding the element to change it before a print
  QString text;   // the caption of a label
  QString field;  // the row field of fields, memos and check boxes
  double left = 0;
  double top = 0;
  double width = 0;           // 0: as wide as its text (labels, fields, variables)
  double height = 0;          // 0: one line of its font; memos never get shorter than this
  Align align = Align::Left;  // within [left, left + width]
  Font font;
  double lineWidthPt = 0.75;  // rules and check box frames
};

struct Band {
  double height = 0;  // designed height; a detail band grows with its memos
  std::vector<Element> elements;
};

struct PageSetup {
  QPageSize::PageSizeId size = QPageSize::Letter;
  double marginLeft = 6.35;
  double marginTop = 6.35;
  double marginRight = 6.35;
  double marginBottom = 6.35;
};

struct Report {
  PageSetup page;
  Band header;
  Band detail;
  Band footer;
  // Formats of the date variables (QDate/QTime format strings).
  QString dateFormat = QStringLiteral("MM/dd/yyyy");
  QString timeFormat = QStringLiteral("h:mm:ss AP");
  // The page set: %1 is the page number, %2 the page count. Short by default, so that
  // it fits in the narrow room a page set usually has at the right of the header.
  QString pageSetFormat = QStringLiteral("%1 of %2");

  // The element of that name in any band. REQUIRES: it exists (throws std::out_of_range).
  Element& element(const QString& name);
};

// A check box field is ticked for "true", "t", "yes", "y" or "1", in any letter case.
bool isTrueText(const QString& text);

// Element builders; they fill the common members and leave the rest at their defaults.
Element label(const QString& text, double left, double top, Font font = {});
Element field(const QString& fieldName, double left, double top, double width = 0, Font font = {});
Element memo(const QString& fieldName, double left, double top, double width, double height = 0,
             Font font = {});
Element checkBox(const QString& fieldName, double left, double top, double side);
Element rule(double left, double top, double length, double lineWidthPt = 0.75);
Element variable(ElementKind kind, double left, double top, Font font = {});
// An element whose text is centred on `centre`, in a box that reaches `halfWidth` to
// either side.
Element centredAt(Element e, double centre, double halfWidth);
// An element whose text ends at left + width.
Element rightAligned(Element e, double width);
Element named(Element e, const QString& name);

}  // namespace velmor::report
