#pragma once
// Draws laid-out pages (layout.h) with a QPainter.
#include <functional>

#include "report/layout.h"

class QPainter;
class QPrinter;

namespace velmor::report {

// Draws one page; dotsPerMm converts millimetres into the painter's device units.
void drawPage(QPainter& painter, const Page& page, double dotsPerMmX, double dotsPerMmY);

// The pages to print, 1-based and inclusive; 0 and 0 mean all of them.
struct PageRange {
  int from = 0;
  int to = 0;
};

// Lays the report out on `printer` (already set up: output, paper, job name) and
// prints the pages of `range`, `copies` times, each copy complete before the next.
// `beforePage` is called before each page with the count printed so far; returning
// false stops the print (the cancel window). Returns false when stopped or when the
// printer could not start.
bool printDocument(const Document& doc, QPrinter& printer, PageRange range, int copies,
                   const std::function<bool(int printed, int total)>& beforePage = {});

}  // namespace velmor::report
