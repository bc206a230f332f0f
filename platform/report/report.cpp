/*
 * Finds elements by name, reads field text as a check box value, and builds elements by value. The
 * modifiers take an element, change it and return it, so they nest around a builder call, as in
 * named(rightAligned(field(...), 30), "total").
 */
#include "report/report.h"

#include <stdexcept>

namespace velmor::report {

Element& Report::element(const QString& name) {
  // Searches header, detail, then footer, and returns the first match, so a name used twice yields
  // the earlier band's element; the reference lives only while its band's vector is not resized.
  for (Band* band : {&header, &detail, &footer})
    for (Element& e : band->elements)
      if (e.name == name) return e;
  throw std::out_of_range("report has no element " + name.toStdString());
}

bool isTrueText(const QString& text) {
  // Trimmed and lower-cased first, so " Yes " ticks the box while "no", "0" and empty text do not.
  const QString t = text.trimmed().toLower();
  return t == u"true" || t == u"t" || t == u"yes" || t == u"y" || t == u"1";
}

Element label(const QString& text, double left, double top, Font font) {
  Element e;
  e.kind = ElementKind::Label;
  e.text = text;
  e.left = left;
  e.top = top;
  e.font = font;
  return e;
}

Element field(const QString& fieldName, double left, double top, double width, Font font) {
  Element e;
  e.kind = ElementKind::Field;
  e.field = fieldName;
  e.left = left;
  e.top = top;
  e.width = width;
  e.font = font;
  return e;
}

Element memo(const QString& fieldName, double left, double top, double width, double height,
             Font font) {
  // A memo is a field of another kind with a height, so its field, position, width and font come
  // from field().
  Element e = field(fieldName, left, top, width, font);
  e.kind = ElementKind::Memo;
  e.height = height;
  return e;
}

Element checkBox(const QString& fieldName, double left, double top, double side) {
  Element e;
  e.kind = ElementKind::CheckBox;
  e.field = fieldName;
  e.left = left;
  e.top = top;
  // The side is both width and height, so the box is square.
  e.width = side;
  e.height = side;
  return e;
}

Element rule(double left, double top, double length, double lineWidthPt) {
  Element e;
  e.kind = ElementKind::Rule;
  e.left = left;
  e.top = top;
  e.width = length;
  e.lineWidthPt = lineWidthPt;
  return e;
}

Element variable(ElementKind kind, double left, double top, Font font) {
  Element e;
  e.kind = kind;
  e.left = left;
  e.top = top;
  e.font = font;
  return e;
}

Element centredAt(Element e, double centre, double halfWidth) {
  // Centre 100 with halfWidth 20 gives left 80 and width 40.
  e.left = centre - halfWidth;
  e.width = 2 * halfWidth;
  e.align = Align::Center;
  return e;
}

Element rightAligned(Element e, double width) {
  // left stays as set, so left 150 with width 40 ends the text at 190.
  e.width = width;
  e.align = Align::Right;
  return e;
}

Element named(Element e, const QString& name) {
  e.name = name;
  return e;
}

}  // namespace velmor::report
