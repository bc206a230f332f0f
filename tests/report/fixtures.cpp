/*
 * Builds the two report layouts that the report tests print, a column list of calls and a single
 * call on a page, plus numbered memo text. All positions and sizes are millimetres from the band's
 * top-left corner inside the page margin; the tests add kMargin and the heights of the bands
 * above, then compare the sum with the PDF they read back.
 */
#include "fixtures.h"

#include <QStringList>

namespace velmor::reporttest {

using namespace report;

Report callList() {
  Report r;
  // The header height is where the first detail band starts: the tests use kMargin + 15.9 as the
  // detail top, so changing it moves every row they check.
  r.header.height = 15.9;
  r.header.elements = {
      variable(ElementKind::PrintDate, 3.7, 0.8),
      named(centredAt(label("Call Report", 0, 0), 101.6, 60), "title"),
      variable(ElementKind::PageSet, 190.5, 0.8),
      named(centredAt(label("From 01/01/2006 To 12/31/2006", 0, 4.2), 100.7, 60), "range"),
      named(
          [] {
            // Built in a lambda so that a width can be set on the heading inside the initialiser
            // list.
            Element e = label("Date", 2.1, 10.6);
            e.width = 15.0;
            return e;
          }(),
          "heading"),
      label("From", 21.2, 10.6),
      label("Regarding", 72.0, 10.6),
      label("Details", 141.8, 10.6),
      rule(2.1, 14.8, 203.2, 0.75),
  };
  // When a memo grows, the next row starts this designed 8.2 mm below the memo's last line, and
  // the growth tests expect exactly that gap.
  r.detail.height = 8.2;
  // DName is cut at 48.9 mm, ending just short of the Regarding column at 72.0; DDetails is the
  // memo that wraps inside 59.3 mm and makes the band grow.
  r.detail.elements = {
      named(field("DDate", 2.1, 0.5), "date"),
      field("DName", 20.9, 0.5, 48.9),
      field("DRegarding", 72.0, 0.5, 67.7),
      memo("DDetails", 141.8, 0.5, 59.3),
  };
  // The footer has no elements but still reserves 6.1 mm at the foot of each page: no text may
  // pass 279.4 - 6.35 - 6.1 = 266.95 mm.
  r.footer.height = 6.1;
  return r;
}

Report oneCall() {
  Font italic;
  italic.italic = true;
  Font bold;
  bold.bold = true;
  // Copies the bold font and then raises it to 20 pt, so the second phone number reads twice as
  // tall as the first.
  Font big = bold;
  big.pointSize = 20;
  Report r;
  r.header.height = 6.6;
  // Tall enough to hold everything down to the Follow up line at 93.1 and the 61.4 mm memos that
  // start at 27.5.
  r.detail.height = 110.1;
  // Built outside the list so that its height of 8.5 mm can be set before it joins the band.
  Element bigPhone = field("DPhone1", 124.9, 14.8, 0, big);
  bigPhone.height = 8.5;
  // A right-aligned label ends at left + width: "Time:" ends at 46.6 + 10.6 = 57.2, just before
  // its value at 59.3.
  r.detail.elements = {
      label("Date:", 2.1, 2.1, italic),
      field("DDate", 21.2, 2.1, 0, bold),
      rightAligned(label("Time:", 46.6, 2.1, italic), 10.6),
      field("DTime", 59.3, 2.1, 0, bold),
      rightAligned(label("Task:", 112.2, 2.1, italic), 10.6),
      field("DTask", 124.9, 2.1, 0, bold),
      label("From/To:", 2.1, 8.5, italic),
      field("DName", 21.2, 8.5, 0, bold),
      rightAligned(label("Company:", 107.2, 8.5, italic), 15.7),
      field("DCompany", 124.9, 8.5, 0, bold),
      label("Phone:", 2.1, 14.8, italic),
      field("DPhone1", 21.2, 14.8, 0, bold),
      rightAligned(label("Ext:", 50.8, 14.8, italic), 6.1),
      field("DExt1", 59.3, 14.8, 0, bold),
      bigPhone,
      label("Regarding:", 2.1, 21.2, italic),
      field("DRegarding", 21.2, 21.2, 0, bold),
      label("Details:", 2.1, 27.5, italic),
      memo("DDetails", 21.2, 27.5, 76.2, 61.4, bold),
      label("Actions:", 110.3, 27.5, italic),
      memo("DActions", 124.9, 27.5, 76.2, 61.4, bold),
      label("Follow up:", 2.1, 93.1, italic),
      checkBox("DFollowup", 21.2, 92.3, 6.35),
      label("Future F/U Date:", 29.6, 93.1, italic),
      field("DFDate", 57.2, 93.1, 0, bold),
  };
  r.footer.height = 6.1;
  r.footer.elements = {label("VelmorCalls - ", 144.7, 0),
                       variable(ElementKind::DateTime, 163.0, 0)};
  return r;
}

// For example, numberedText("r1w", 3) gives "r1w1 r1w2 r1w3"; zero or fewer words give an empty
// string.
QString numberedText(const QString& prefix, int words) {
  QStringList list;
  for (int i = 1; i <= words; ++i) list << prefix + QString::number(i);
  return list.join(u' ');
}

}  // namespace velmor::reporttest
