/*
 * Prints a report to a printer or a PDF file. print() checks the remembered printer name against
 * the installed ones and asks the user through the print dialog or a set answer. printChoice()
 * then sets up a QPrinter, lays the report out with that printer's metrics and draws the pages
 * behind a cancellable progress window. A failed print that the user did not cancel raises an
 * error naming the file or the printer.
 */
#include "report/printing.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>

#include "core/errors.h"
#include "report/layout.h"
#include "report/render.h"

namespace velmor::report {

namespace {

// One answer shared by every ReportPrinter; when it is set, askUser() returns its result instead
// of showing the dialog.
ReportPrinter::DialogAnswer& dialogAnswer() {
  static ReportPrinter::DialogAnswer answer;
  return answer;
}

void setUpPaper(QPrinter& printer, const Report& report) {
  printer.setPageSize(QPageSize(report.page.size));
  printer.setPageOrientation(QPageLayout::Portrait);
  // The layout places everything from the paper's corner, margins included.
  printer.setFullPage(true);
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

PrinterCatalogue PrinterCatalogue::system() {
  return {[] { return QPrinterInfo::availablePrinterNames(); },
          [] { return QPrinterInfo::defaultPrinterName(); }};
}

QString resolvePrinter(const QString& remembered, const PrinterCatalogue& catalogue) {
  // An empty name, the default marker or a printer that is no longer installed all fall back to
  // the system's default printer.
  if (remembered.isEmpty() || remembered == kDefaultPrinter ||
      !catalogue.installed().contains(remembered))
    return catalogue.systemDefault();
  return remembered;
}

ReportPrinter::ReportPrinter(PrinterCatalogue catalogue) : catalogue_(std::move(catalogue)) {}

void ReportPrinter::setPrinterName(const QString& name) {
  // An empty name is stored as the default marker, which resolvePrinter() turns into the system
  // default.
  printerName_ = name.isEmpty() ? kDefaultPrinter : name;
}

void ReportPrinter::setDialogAnswer(DialogAnswer answer) { dialogAnswer() = std::move(answer); }

PrintChoice ReportPrinter::askUser(const QString& preselected, QWidget* parent) const {
  if (dialogAnswer()) return dialogAnswer()(preselected);

  QPrinter printer(QPrinter::HighResolution);
  if (!preselected.isEmpty()) printer.setPrinterName(preselected);
  printer.setDocName(jobName_);
  QPrintDialog dialog(&printer, parent);
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                    QAbstractPrintDialog::PrintCollateCopies |
                    QAbstractPrintDialog::PrintShowPageSize);
  PrintChoice choice;
  choice.accepted = dialog.exec() == QDialog::Accepted;
  if (!choice.accepted) return choice;
  choice.printerName = printer.printerName();
  // Only a PDF choice carries a file; an empty pdfFile tells printChoice() to print to the named
  // printer.
  if (printer.outputFormat() == QPrinter::PdfFormat) choice.pdfFile = printer.outputFileName();
  // Page numbers are taken only for a chosen range; otherwise fromPage and toPage keep the values
  // PrintChoice starts with.
  if (printer.printRange() == QPrinter::PageRange) {
    choice.fromPage = printer.fromPage();
    choice.toPage = printer.toPage();
  }
  choice.copies = printer.copyCount();
  return choice;
}

bool ReportPrinter::print(const Report& report, RowSource& rows, QWidget* parent) {
  const PrintChoice choice = askUser(resolvePrinter(printerName_, catalogue_), parent);
  if (!choice.accepted) return false;
  // A printer picked in the dialog becomes the remembered one for the next print, even when this
  // print then fails.
  if (!choice.printerName.isEmpty()) printerName_ = choice.printerName;
  return printChoice(report, rows, choice, parent);
}

bool ReportPrinter::printToPdf(const Report& report, RowSource& rows, const QString& path,
                               const PrintChoice& pages) {
  PrintChoice choice = pages;
  // Marked accepted and given the file, so printChoice() writes a PDF whatever printer `pages`
  // names.
  choice.accepted = true;
  choice.pdfFile = path;
  return printChoice(report, rows, choice, nullptr);
}

bool ReportPrinter::printChoice(const Report& report, RowSource& rows, const PrintChoice& choice,
                                QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  if (choice.pdfFile.isEmpty()) {
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(choice.printerName);
  } else {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(choice.pdfFile);
  }
  printer.setDocName(jobName_);
  printer.setCreator(jobName_);
  setUpPaper(printer, report);
  // A copy count below one, such as zero, becomes one.
  printer.setCopyCount(std::max(choice.copies, 1));
  // A printer that makes its own copies is sent one; a PDF file gets them all drawn.
  const int drawnCopies = printer.supportsMultipleCopies() ? 1 : std::max(choice.copies, 1);

  // A valid set print time is used for every date on the pages; otherwise the current moment is
  // used.
  const Document doc = layOut(report, rows, Metrics(&printer),
                              printTime_.isValid() ? printTime_ : QDateTime::currentDateTime());

  // The cancel window; it only appears when a print takes a while.
  QProgressDialog progress(QStringLiteral("Printing..."), QStringLiteral("Cancel"), 0, 1, parent);
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setWindowTitle(jobName_);
  auto beforePage = [&progress](int printed, int total) {
    progress.setMaximum(total);
    progress.setValue(printed);
    return !progress.wasCanceled();
  };
  bool stopped = false;
  const bool done = printDocument(doc, printer, {choice.fromPage, choice.toPage}, drawnCopies,
                                  [&](int printed, int total) {
                                    stopped = !beforePage(printed, total);
                                    return !stopped;
                                  });
  // A cancel by the user returns false without an error; only a failure the callback did not cause
  // raises one.
  if (!done && !stopped) {
    if (!choice.pdfFile.isEmpty())
      throw FileWriteError("Cannot write the file " + choice.pdfFile.toStdString());
    if (choice.printerName.isEmpty()) throw Error("No printer is available.");
    throw Error("The printer " + choice.printerName.toStdString() + " could not print.");
  }
  return done;
}

}  // namespace velmor::report
