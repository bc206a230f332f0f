#pragma once
// A fixture that prints reports to PDF files in a temporary folder and reads them back.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "fixtures.h"
#include "pdfreader.h"
#include "report/printing.h"

// GoogleTest prints QStrings as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace velmor::reporttest {

// Where the bands start on the page: the top margin, then the header.
constexpr double kMargin = 6.35;
// Position tolerance on paper.
constexpr double kTolerance = 0.5;

class ReportPdf : public ::testing::Test {
 protected:
  ReportPdf() { printer.setPrintTime(QDateTime(QDate(2026, 3, 4), QTime(9, 30))); }

  // Prints to a new PDF file and returns its path.
  QString print(const report::Report& report, report::RowSource& rows,
                const report::PrintChoice& pages = {}) {
    const QString path = dir.filePath(QStringLiteral("report%1.pdf").arg(++printed_));
    EXPECT_TRUE(printer.printToPdf(report, rows, path, pages));
    return path;
  }
  std::vector<PdfPage> printAndRead(const report::Report& report, report::RowSource& rows,
                                    const report::PrintChoice& pages = {}) {
    return readPdfWords(print(report, rows, pages));
  }

  QTemporaryDir dir;
  report::ReportPrinter printer;

 private:
  int printed_ = 0;
};

// The one word of that text on the page; fails the test when there is not exactly one.
inline PdfWord theWord(const PdfPage& page, const QString& text) {
  const auto found = page.find(text);
  EXPECT_EQ(found.size(), 1u) << "word " << text.toStdString();
  return found.empty() ? PdfWord{text, -1, -1, -1, -1} : found.front();
}

}  // namespace velmor::reporttest
