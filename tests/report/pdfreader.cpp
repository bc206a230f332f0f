/*
 * Runs poppler's command-line tools as child processes and turns their output into word boxes in
 * millimetres, grey page images, the document title and laid-out text. Every function goes through
 * run(), which keeps only standard output. A tool that cannot start therefore yields empty output
 * and no error, and readPdfWords then returns no pages.
 */
#include "pdfreader.h"

#include <QProcess>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace velmor::reporttest {

namespace {

// pdftotext reports points of 1/72 inch, so 25.4 / 72 ≈ 0.3528 mm per point: a 612-point page is
// 215.9 mm wide.
constexpr double kMmPerPoint = 25.4 / 72.0;

QByteArray run(const QStringList& arguments, const QString& program = QStringLiteral("pdftotext")) {
  QProcess process;
  process.start(program, arguments);
  // Waits up to two minutes, which the PDFs of thousands of rows may need; whatever output there
  // is gets read even after a timeout.
  process.waitForFinished(120000);
  return process.readAllStandardOutput();
}

}  // namespace

std::vector<PdfWord> PdfPage::find(const QString& text) const {
  std::vector<PdfWord> found;
  for (const PdfWord& w : words)
    if (w.text == text) found.push_back(w);
  return found;
}

QString PdfPage::lineAt(double top) const {
  std::vector<PdfWord> line;
  for (const PdfWord& w : words)
    if (std::abs(w.top - top) < 0.3) line.push_back(w);
  std::sort(line.begin(), line.end(),
            [](const PdfWord& a, const PdfWord& b) { return a.left < b.left; });
  QStringList texts;
  for (const PdfWord& w : line) texts << w.text;
  return texts.join(u' ');
}

std::vector<PdfPage> readPdfWords(const QString& path) {
  QXmlStreamReader xml(run({QStringLiteral("-bbox"), path, QStringLiteral("-")}));
  std::vector<PdfPage> pages;
  while (!xml.atEnd()) {
    // Only start tags carry data; text, end tags and the document tokens are skipped.
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = xml.attributes();
    auto mm = [&](const char* name) {
      return a.value(QLatin1String(name)).toDouble() * kMmPerPoint;
    };
    if (xml.name() == u"page") {
      pages.push_back({mm("width"), mm("height"), {}});
    } else if (xml.name() == u"word" && !pages.empty()) {
      // The box is read from the attributes before readElementText moves the reader past the word.
      PdfWord w{QString(), mm("xMin"), mm("yMin"), mm("xMax"), mm("yMax")};
      w.text = xml.readElementText();
      pages.back().words.push_back(w);
    }
  }
  return pages;
}

QImage rasterPage(const QString& path, int page) {
  // 254 dots per inch is 10 pixels per millimetre (254 / 25.4). Giving the same first and last
  // page renders only that page. With no output file named, pdftoppm writes the PGM to standard
  // output.
  const QByteArray pgm = run(
      {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-f"),
       QString::number(page), QStringLiteral("-l"), QString::number(page), path},
      QStringLiteral("pdftoppm"));
  return QImage::fromData(pgm, "PGM");
}

QString pdfTitle(const QString& path) {
  for (const QString& line : QString::fromUtf8(run({path}, QStringLiteral("pdfinfo"))).split(u'\n'))
    if (line.startsWith(u"Title:")) return line.mid(6).trimmed();
  return QString();
}

QString readPdfLayout(const QString& path) {
  return QString::fromUtf8(run({QStringLiteral("-layout"), path, QStringLiteral("-")}));
}

}  // namespace velmor::reporttest
