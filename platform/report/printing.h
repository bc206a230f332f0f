#pragma once
// Printing a report: the print dialog (printer, pages, copies, print to a PDF file),
// the job name, and the printer the report remembers from one print to the next.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "report/report.h"
#include "report/rowsource.h"

class QWidget;

namespace velmor::report {

// The name that stands for the system's default printer.
inline const QString kDefaultPrinter = QStringLiteral("Default");

// The printers installed on this machine. Tests put in their own.
struct PrinterCatalogue {
  std::function<QStringList()> installed;
  std::function<QString()> systemDefault;  // empty when there is none
  static PrinterCatalogue system();
};

// The installed printer that a remembered name stands for: "Default", an empty name
// and a printer that is no longer installed all give the system's default printer.
QString resolvePrinter(const QString& remembered, const PrinterCatalogue& catalogue);

// What the user chose in the print dialog.
struct PrintChoice {
  bool accepted = false;
  QString printerName;  // the printer chosen; not used for printing to a file
  QString pdfFile;      // not empty: print to this PDF file instead
  int fromPage = 0;     // 1-based, inclusive; 0 and 0 mean every page
  int toPage = 0;
  int copies = 1;
};

class ReportPrinter {
 public:
  explicit ReportPrinter(PrinterCatalogue catalogue = PrinterCatalogue::system());

  // The remembered printer: "Default" until one is chosen or set.
  QString printerName() const { return printerName_; }
  void setPrinterName(const QString& name);
  QString jobName() const { return jobName_; }

  // Shows the print dialog with the remembered printer preselected and prints what the
  // user chose. The printer chosen there is remembered for the next print (a cancelled
  // dialog changes nothing). Returns false when the user cancelled or the print was
  // stopped in the cancel window; throws an Error when the printer or the file fails.
  bool print(const Report& report, RowSource& rows, QWidget* parent);

  // Prints straight to a PDF file, without a dialog.
  bool printToPdf(const Report& report, RowSource& rows, const QString& path,
                  const PrintChoice& pages = {});

  // The moment the date variables show; the current time when not set.
  void setPrintTime(const QDateTime& at) { printTime_ = at; }

  // Tests: replaces the print dialog. The function gets the preselected printer and
  // answers as the user would; an empty function restores the real dialog.
  using DialogAnswer = std::function<PrintChoice(const QString& preselectedPrinter)>;
  static void setDialogAnswer(DialogAnswer answer);

 private:
  bool printChoice(const Report& report, RowSource& rows, const PrintChoice& choice,
                   QWidget* parent);
  PrintChoice askUser(const QString& preselected, QWidget* parent) const;

  PrinterCatalogue catalogue_;
  QString printerName_ = kDefaultPrinter;
  QString jobName_ = QStringLiteral("Report");
  QDateTime printTime_;
};

}  // namespace velmor::report
