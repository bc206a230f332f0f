// Where the elements of a report land on paper, read back from the PDF.
#include <QImage>
#include <cmath>

#include "reportpdf.h"

namespace velmor::reporttest {
namespace {

using report::Report;

Row aCall() {
  return {{"DDate", "11/20/2025"},   {"DTime", "9:30 AM"},
          {"DTask", "Sales"},        {"DName", "Alice Jones"},
          {"DCompany", "Acme"},      {"DPhone1", "(555)123-4567"},
          {"DExt1", "12"},           {"DRegarding", "Billing"},
          {"DDetails", "Memo text"}, {"DActions", "Called back"},
          {"DFollowup", "True"},     {"DFDate", "12/01/2025"}};
}

struct Placement {
  const char* word;
  double left;  // from the left margin
  double top;   // from the top of the page's margin
};

// Each word of the table lies where it is designed. A text that occurs more than once
// on the page (a heading and a field) is matched by its nearest occurrence.
void expectPlaced(const PdfPage& page, const std::vector<Placement>& table) {
  for (const Placement& p : table) {
    SCOPED_TRACE(p.word);
    const auto found = page.find(QString::fromUtf8(p.word));
    ASSERT_FALSE(found.empty());
    const double left = kMargin + p.left, top = kMargin + p.top;
    const PdfWord nearest =
        *std::min_element(found.begin(), found.end(), [&](const PdfWord& a, const PdfWord& b) {
          return std::hypot(a.left - left, a.top - top) < std::hypot(b.left - left, b.top - top);
        });
    EXPECT_NEAR(nearest.left, left, kTolerance);
    EXPECT_NEAR(nearest.top, top, kTolerance);
  }
}

// Dark pixels of a 10-pixel-per-millimetre page in a rectangle given in millimetres.
int darkPixels(const QImage& image, double left, double top, double right, double bottom) {
  int dark = 0;
  for (int y = int(top * 10); y < int(bottom * 10); ++y)
    for (int x = int(left * 10); x < int(right * 10); ++x)
      if (qGray(image.pixel(x, y)) < 128) ++dark;
  return dark;
}

TEST_F(ReportPdf, ListElementsLandWhereDesigned) {
  ListRows rows({aCall()});
  const auto pages = printAndRead(callList(), rows);
  ASSERT_EQ(pages.size(), 1u);
  const double detail = 15.9;  // the detail band starts below the header
  expectPlaced(pages[0], {
                             {"03/04/2026", 3.7, 0.8},  // the print date
                             {"1", 190.5, 0.8},         // the page set
                             {"Memo", 141.8, detail + 0.5},
                             {"Date", 2.1, 10.6},
                             {"From", 21.2, 10.6},
                             {"Regarding", 72.0, 10.6},
                             {"Details", 141.8, 10.6},
                             {"11/20/2025", 2.1, detail + 0.5},
                             {"Alice", 20.9, detail + 0.5},
                             {"Billing", 72.0, detail + 0.5},
                         });
  EXPECT_EQ(pages[0].lineAt(kMargin + 0.8), "03/04/2026 1 of 1");

  // Centred texts: the title on 101.6, the range line on 100.7.
  const PdfWord call = theWord(pages[0], "Call"), reportWord = theWord(pages[0], "Report");
  EXPECT_NEAR((call.left + reportWord.right) / 2, kMargin + 101.6, kTolerance);
  EXPECT_NEAR(call.top, kMargin, kTolerance);
  auto froms = pages[0].find("From");  // the range line's is the upper one
  const PdfWord from = froms[0].top < froms[1].top ? froms[0] : froms[1];
  const PdfWord end = theWord(pages[0], "12/31/2006");
  EXPECT_NEAR((from.left + end.right) / 2, kMargin + 100.7, kTolerance);
  EXPECT_NEAR(from.top, kMargin + 4.2, kTolerance);
}

TEST_F(ReportPdf, RuleIsDrawnWhereDesigned) {
  ListRows rows({aCall()});
  const QImage image = rasterPage(print(callList(), rows), 1);
  ASSERT_FALSE(image.isNull());
  // Down a column through the rule's middle: the first dark pixel below the headings.
  const int column = int((kMargin + 100) * 10);
  int firstDark = -1;
  for (int y = int((kMargin + 14) * 10); y < int((kMargin + 16) * 10) && firstDark < 0; ++y)
    if (qGray(image.pixel(column, y)) < 128) firstDark = y;
  ASSERT_GE(firstDark, 0);
  EXPECT_NEAR(firstDark / 10.0, kMargin + 14.8, kTolerance);
  // Along the rule: from 2.1 for 203.2 mm.
  int leftmost = -1, rightmost = -1;
  for (int x = 0; x < image.width(); ++x)
    if (qGray(image.pixel(x, firstDark + 1)) < 128) {
      if (leftmost < 0) leftmost = x;
      rightmost = x;
    }
  EXPECT_NEAR(leftmost / 10.0, kMargin + 2.1, kTolerance);
  EXPECT_NEAR(rightmost / 10.0, kMargin + 2.1 + 203.2, kTolerance);
}

TEST_F(ReportPdf, FieldWithAWidthIsCutAtItsRightEdge) {
  Row call = aCall();
  call["DName"] = "Bartholomew Fitzwilliam-Worthington the Third of Somewhere";
  ListRows rows({call});
  const QImage image = rasterPage(print(callList(), rows), 1);
  const double rowTop = kMargin + 15.9 + 0.5;
  // DName is 48.9 mm wide from 20.9; the Regarding column starts at 72.0.
  EXPECT_GT(darkPixels(image, kMargin + 60, rowTop, kMargin + 69.5, rowTop + 4), 0);
  EXPECT_EQ(darkPixels(image, kMargin + 20.9 + 48.9 + 0.2, rowTop, kMargin + 71.8, rowTop + 4), 0);
}

TEST_F(ReportPdf, OneCallElementsLandWhereDesigned) {
  ListRows rows({aCall()});
  const auto pages = printAndRead(oneCall(), rows);
  ASSERT_EQ(pages.size(), 1u);
  const double band = 6.6;  // below the empty header
  expectPlaced(pages[0], {
                             {"Date:", 2.1, band + 2.1},
                             {"11/20/2025", 21.2, band + 2.1},
                             {"9:30", 59.3, band + 2.1},
                             {"Sales", 124.9, band + 2.1},
                             {"From/To:", 2.1, band + 8.5},
                             {"Alice", 21.2, band + 8.5},
                             {"Acme", 124.9, band + 8.5},
                             {"Phone:", 2.1, band + 14.8},
                             {"12", 59.3, band + 14.8},
                             {"Regarding:", 2.1, band + 21.2},
                             {"Billing", 21.2, band + 21.2},
                             {"Details:", 2.1, band + 27.5},
                             {"Memo", 21.2, band + 27.5},
                             {"Actions:", 110.3, band + 27.5},
                             {"Called", 124.9, band + 27.5},
                             {"Follow", 2.1, band + 93.1},
                             {"Future", 29.6, band + 93.1},
                             {"12/01/2025", 57.2, band + 93.1},
                         });
  // Right-aligned labels end at left + width.
  struct RightEdge {
    const char* word;
    double right;
    double top;
  };
  for (const RightEdge& r : std::vector<RightEdge>{{"Time:", 46.6 + 10.6, 2.1},
                                                   {"Task:", 112.2 + 10.6, 2.1},
                                                   {"Company:", 107.2 + 15.7, 8.5},
                                                   {"Ext:", 50.8 + 6.1, 14.8}}) {
    SCOPED_TRACE(r.word);
    const PdfWord w = theWord(pages[0], r.word);
    EXPECT_NEAR(w.right, kMargin + r.right, kTolerance);
    EXPECT_NEAR(w.top, kMargin + band + r.top, kTolerance);
  }
  // The phone twice: 10 pt at 21.2 and 20 pt at 124.9.
  const auto phones = pages[0].find("(555)123-4567");
  ASSERT_EQ(phones.size(), 2u);
  EXPECT_NEAR(phones[0].left, kMargin + 21.2, kTolerance);
  EXPECT_NEAR(phones[1].left, kMargin + 124.9, kTolerance);
  EXPECT_NEAR(phones[1].top, kMargin + band + 14.8, kTolerance);
  EXPECT_NEAR((phones[1].bottom - phones[1].top) / (phones[0].bottom - phones[0].top), 2.0, 0.05);
  // The footer at the foot of the page: the label, then the date and time.
  const double footerTop = 279.4 - kMargin - 6.1;
  const PdfWord brand = theWord(pages[0], "VelmorCalls");
  EXPECT_NEAR(brand.left, kMargin + 144.7, kTolerance);
  EXPECT_NEAR(brand.top, footerTop, kTolerance);
  // (The label is wider than the 18.3 mm up to the date, so words are checked one by one.)
  expectPlaced(pages[0], {{"03/04/2026", 163.0, footerTop - kMargin}});
  EXPECT_EQ(theWord(pages[0], "9:30:00").top, brand.top);
}

TEST_F(ReportPdf, CheckBoxIsTickedOnlyForTrue) {
  const double left = kMargin + 21.2, top = kMargin + 6.6 + 92.3, side = 6.35;
  struct Case {
    const char* value;
    bool ticked;
  };
  for (const Case& c : std::vector<Case>{{"True", true}, {"False", false}, {"", false}}) {
    SCOPED_TRACE(c.value);
    Row call = aCall();
    call["DFollowup"] = c.value;
    ListRows rows({call});
    const QImage image = rasterPage(print(oneCall(), rows), 1);
    // The frame: dark along each side, nothing just outside it.
    EXPECT_GT(darkPixels(image, left, top, left + 0.4, top + side), 40);
    EXPECT_GT(darkPixels(image, left + side - 0.4, top, left + side, top + side), 40);
    EXPECT_EQ(darkPixels(image, left - 1, top, left - 0.3, top + side), 0);
    const int inside =
        darkPixels(image, left + 0.6, top + 0.6, left + side - 0.6, top + side - 0.6);
    if (c.ticked)
      EXPECT_GT(inside, 100);
    else
      EXPECT_EQ(inside, 0);
  }
}

TEST_F(ReportPdf, DateVariablesFollowTheReportFormats) {
  Report r = oneCall();
  r.dateFormat = "dd/MM/yyyy";
  r.timeFormat = "HH:mm";
  r.header.elements.push_back(report::variable(report::ElementKind::PrintDate, 2.1, 0));
  ListRows rows({aCall()});
  const auto pages = printAndRead(r, rows);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].lineAt(kMargin), "04/03/2026");
  const double footerTop = 279.4 - kMargin - 6.1;
  expectPlaced(pages[0], {{"04/03/2026", 163.0, footerTop - kMargin}});
  const PdfWord time = theWord(pages[0], "09:30");
  EXPECT_NEAR(time.top, footerTop, kTolerance);
  for (const PdfWord& date : pages[0].find("04/03/2026"))
    if (std::abs(date.top - footerTop) < kTolerance) {
      EXPECT_GT(time.left, date.right);
    }
}

}  // namespace
}  // namespace velmor::reporttest
