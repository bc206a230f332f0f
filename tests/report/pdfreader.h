#pragma once
// Reads a PDF back through poppler's pdftotext, an independent reader, so that the
// tests see what a user's viewer would show.
#include <QImage>
#include <QString>
#include <vector>

namespace velmor::reporttest {

struct PdfWord {
  QString text;
  double left, top, right, bottom;  // millimetres from the page's top-left corner
};

struct PdfPage {
  double width = 0, height = 0;  // millimetres
  std::vector<PdfWord> words;
  // The words whose text is `text`, in reading order.
  std::vector<PdfWord> find(const QString& text) const;
  // The words on one line, left to right, joined by single blanks: those whose top
  // lies within 0.3 mm of `top`.
  QString lineAt(double top) const;
};

// Every page with its words (pdftotext -bbox). Empty when the file cannot be read.
std::vector<PdfPage> readPdfWords(const QString& path);
// One page (1-based) as a grey image of 10 pixels per millimetre (pdftoppm).
QImage rasterPage(const QString& path, int page);
// The document's title from its information dictionary (pdfinfo).
QString pdfTitle(const QString& path);
// The text as laid out on the page (pdftotext -layout), pages separated by form feeds.
QString readPdfLayout(const QString& path);

}  // namespace velmor::reporttest
