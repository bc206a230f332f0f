// Memos that grow: word-wrapping, the band growing with them, what lies below moving
// down, and pages: bands kept whole, page sets right on every page.
#include <QRegularExpression>
#include <map>

#include "reportpdf.h"

namespace velmor::reporttest {
namespace {

using report::Report;

constexpr double kPaperHeight = 279.4;
constexpr double kListDetailTop = kMargin + 15.9;                // below the list's header
constexpr double kListFooterTop = kPaperHeight - kMargin - 6.1;  // above its footer

Row listRow(int n, int memoWords) {
  return {{"DDate", "01/02/2026"},
          {"DName", QStringLiteral("Name%1").arg(n)},
          {"DRegarding", "Order"},
          {"DDetails", numberedText(QStringLiteral("r%1w").arg(n), memoWords)}};
}

// The memo words of every row, found on the pages: row -> page index per word, in the
// order the words were read.
struct MemoWords {
  int row, word, page;
  PdfWord where;
};
std::vector<MemoWords> memoWords(const std::vector<PdfPage>& pages) {
  static const QRegularExpression pattern("^r(\\d+)w(\\d+)$");
  std::vector<MemoWords> found;
  for (int p = 0; p < int(pages.size()); ++p)
    for (const PdfWord& w : pages[p].words) {
      const auto m = pattern.match(w.text);
      if (m.hasMatch()) found.push_back({m.captured(1).toInt(), m.captured(2).toInt(), p, w});
    }
  return found;
}

TEST_F(ReportPdf, MemoWrapsInsideItsColumnAndTheBandGrowsWithIt) {
  ListRows rows({listRow(1, 120), listRow(2, 3)});
  const auto pages = printAndRead(callList(), rows);
  ASSERT_EQ(pages.size(), 1u);
  const auto words = memoWords(pages);
  const double columnLeft = kMargin + 141.8, columnRight = columnLeft + 59.3;
  int expected = 1;
  double lastLineTop = 0;
  for (const MemoWords& w : words) {
    if (w.row != 1) continue;
    EXPECT_EQ(w.word, expected++) << "every word once, in order";
    EXPECT_GE(w.where.left, columnLeft - 0.1);
    EXPECT_LE(w.where.right, columnRight + 0.1);
    lastLineTop = std::max(lastLineTop, w.where.top);
  }
  EXPECT_EQ(expected, 121);
  EXPECT_GT(lastLineTop, kListDetailTop + 40) << "many lines";
  // The next band starts where the grown band ends: its designed 8.2 mm below the
  // memo's last line, as one line sat in the designed band.
  EXPECT_NEAR(theWord(pages[0], "Name2").top, lastLineTop + 8.2, kTolerance);
}

TEST_F(ReportPdf, WordWiderThanTheMemoIsBrokenInsideIt) {
  Row row = listRow(1, 0);
  QString word;
  for (int i = 0; i < 40; ++i) word += QStringLiteral("abc%1").arg(i % 10);
  row["DDetails"] = word;
  ListRows rows({row});
  const auto pages = printAndRead(callList(), rows);
  QString joined;
  for (const PdfWord& w : pages[0].words)
    if (w.text.startsWith("abc")) {
      EXPECT_LE(w.right, kMargin + 141.8 + 59.3 + 0.1);
      joined += w.text;
    }
  EXPECT_EQ(joined, word);
}

TEST_F(ReportPdf, LineBreaksInAMemoAreKept) {
  Row row = listRow(1, 0);
  row["DDetails"] = "first line\n\nthird line\r\nfourth";
  ListRows rows({row});
  const auto pages = printAndRead(callList(), rows);
  const double first = theWord(pages[0], "first").top;
  const double step = theWord(pages[0], "fourth").top - theWord(pages[0], "third").top;
  EXPECT_GT(step, 3.0);
  EXPECT_NEAR(theWord(pages[0], "third").top - first, 2 * step, kTolerance);
}

TEST_F(ReportPdf, ElementsBelowAGrownMemoMoveDown) {
  Row call{{"DDetails", numberedText("d", 400)}, {"DActions", "short"}, {"DFDate", "12/01/2025"}};
  ListRows rows({call});
  const auto pages = printAndRead(oneCall(), rows);
  ASSERT_GE(pages.size(), 1u);
  double lastDetailBottom = 0;
  for (const PdfWord& w : pages[0].words)
    if (w.text.startsWith(u'd') && w.left < kMargin + 100)
      lastDetailBottom = std::max(lastDetailBottom, w.bottom);
  const double band = kMargin + 6.6;
  ASSERT_GT(lastDetailBottom, band + 27.5 + 61.4) << "the memo outgrew its designed height";
  const PdfWord follow = theWord(pages[0], "Follow");
  EXPECT_GT(follow.top, lastDetailBottom);
  // Everything on the "Follow up:" line moved together; the Actions memo beside the
  // grown one stayed where it was.
  EXPECT_NEAR(theWord(pages[0], "Future").top, follow.top, kTolerance);
  EXPECT_NEAR(theWord(pages[0], "12/01/2025").top, follow.top, kTolerance);
  EXPECT_NEAR(theWord(pages[0], "short").top, band + 27.5, kTolerance);
  // The same gap as designed between the memo's last line and the line below it.
  const double lineHeight = theWord(pages[0], "d2").bottom - theWord(pages[0], "d2").top;
  EXPECT_NEAR(follow.top - (lastDetailBottom - lineHeight), 93.1 - 27.5 - 61.4 + lineHeight, 0.6);
}

TEST_F(ReportPdf, ThousandsOfRowsPaginateWithBandsKeptWhole) {
  constexpr int kRows = 2000;
  std::vector<Row> list;
  for (int n = 1; n <= kRows; ++n) list.push_back(listRow(n, 5 + (n * 37) % 90));
  ListRows rows(std::move(list));
  const auto pages = printAndRead(callList(), rows);
  const int count = int(pages.size());
  ASSERT_GT(count, 100);

  // Every page: the header with its own "N of M", no text over the footer.
  for (int p = 0; p < count; ++p) {
    SCOPED_TRACE(p + 1);
    const QString line = pages[p].lineAt(kMargin + 0.8);
    EXPECT_TRUE(line.endsWith(QStringLiteral(" %1 of %2").arg(p + 1).arg(count)))
        << line.toStdString();
    EXPECT_NEAR(pages[p].find("Regarding").front().top, kMargin + 10.6, kTolerance);
    for (const PdfWord& w : pages[p].words) EXPECT_LE(w.bottom, kListFooterTop + 0.1);
  }

  // Every row: all of its memo words, in order, on one page, the page of its name;
  // rows in their order through the pages.
  std::map<int, std::vector<MemoWords>> byRow;
  for (const MemoWords& w : memoWords(pages)) byRow[w.row].push_back(w);
  ASSERT_EQ(int(byRow.size()), kRows);
  int previousPage = 0;
  std::map<QString, int> namePage;
  for (int p = 0; p < count; ++p)
    for (const PdfWord& w : pages[p].words)
      if (w.text.startsWith("Name")) namePage[w.text] = p;
  for (const auto& [row, words] : byRow) {
    SCOPED_TRACE(row);
    ASSERT_EQ(int(words.size()), 5 + (row * 37) % 90);
    for (size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(words[i].word, int(i) + 1);
      EXPECT_EQ(words[i].page, words[0].page) << "memo split across pages";
    }
    EXPECT_EQ(namePage[QStringLiteral("Name%1").arg(row)], words[0].page);
    EXPECT_GE(words[0].page, previousPage);
    previousPage = words[0].page;
  }
}

TEST_F(ReportPdf, BandTallerThanAPageIsSplitBetweenLines) {
  ListRows rows({listRow(1, 3), listRow(2, 2500), listRow(3, 3)});
  const auto pages = printAndRead(callList(), rows);
  ASSERT_GE(pages.size(), 4u);
  const auto words = memoWords(pages);
  std::vector<const MemoWords*> big;
  for (const MemoWords& w : words)
    if (w.row == 2) big.push_back(&w);
  ASSERT_EQ(big.size(), 2500u) << "nothing lost";
  for (size_t i = 0; i < big.size(); ++i) ASSERT_EQ(big[i]->word, int(i) + 1);
  // It starts on a page of its own, at the top of the detail area, and runs on.
  EXPECT_EQ(big.front()->page, 1);
  EXPECT_NEAR(big.front()->where.top, kListDetailTop + 0.5, kTolerance);
  for (const MemoWords* w : big) EXPECT_LE(w->where.bottom, kListFooterTop + 0.1);
  // Each page after the first continues at the top of the detail area.
  for (size_t i = 1; i < big.size(); ++i)
    if (big[i]->page != big[i - 1]->page) {
      EXPECT_NEAR(big[i]->where.top, kListDetailTop, 1.0);
    }
  // The next row goes on under the split band's last line, on the same page, as it
  // would after a band that had not grown: no page is left half empty.
  const int lastPage = big.back()->page;
  ASSERT_EQ(int(pages.size()), lastPage + 1);
  EXPECT_NEAR(theWord(pages[lastPage], "Name3").top, big.back()->where.top + 8.2, kTolerance);
}

TEST_F(ReportPdf, NoRowsGiveOneBlankPage) {
  ListRows rows;
  const auto pages = printAndRead(callList(), rows);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0].words.empty());
  EXPECT_NEAR(pages[0].width, 215.9, 0.1);
  EXPECT_NEAR(pages[0].height, 279.4, 0.1);
}

}  // namespace
}  // namespace velmor::reporttest
