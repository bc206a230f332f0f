#pragma once
// The call log's two printed reports: the date-range list of calls `ppcallreport` and
// the one-call sheet `ppDspCall`. Each reads the calls table through a data source, as
// the main window sees it (its filter and its index order), and keeps the printer last
// chosen for it.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "report/printing.h"
#include "report/report.h"
#include "report/rowsource.h"

class QWidget;

namespace velmor {
class PersistentValues;
namespace data {
class DataSource;
class TableComponent;
class ViewReader;
}  // namespace data
}  // namespace velmor

namespace velmor::calllog {

// The rows of a report over a data source's table: every row of its view from the
// first to the last in index order, or only the row that is current. Field texts are
// those the main window shows (dates in the program's date format, times as hours and
// minutes on a 12-hour clock).
class CallsPipeline : public report::RowSource {
 public:
  enum class Range { AllRecords, CurrentRecord };
  // The data source is looked up at every walk: the windows that hold the reports are
  // made before the data module.
  using SourceLookup = std::function<data::DataSource*()>;
  CallsPipeline(QString userName, SourceLookup source, Range range);
  ~CallsPipeline() override;

  const QString& userName() const { return userName_; }
  Range range() const { return range_; }

  void first() override;
  void next() override;
  bool atEnd() const override;
  QString fieldText(const QString& name) const override;

 private:
  data::TableComponent* table() const;

  QString userName_;
  SourceLookup source_;
  Range range_;
  std::unique_ptr<data::ViewReader> reader_;  // AllRecords: the walk through the view
  bool atEnd_ = true;
};

// The layouts as designed; the print operation changes the named texts before it
// prints. Date-range report: "ppreportdesc" (title), "pprange" (range line), "pphdate"
// (date column heading) and "ppDate" (date column).
report::Report callReportLayout();
report::Report displayedCallLayout();

// A report with its rows and its printer. Print jobs are named "Report"; the printer
// is "Default" (the system's) until another is chosen or loaded.
class PrintedReport : public QObject {
  Q_OBJECT
 public:
  PrintedReport(const QString& name, report::Report layout, std::unique_ptr<CallsPipeline> rows,
                QObject* parent);

  report::Report& layout() { return layout_; }
  CallsPipeline& rows() { return *rows_; }
  report::ReportPrinter& printer() { return printer_; }

  // The printers that reports made from now on choose from; the system's at start.
  // Tests put in their own.
  static void setPrinterCatalogue(report::PrinterCatalogue catalogue);

  // Through the print dialog, with the remembered printer preselected. False when the
  // user cancelled.
  bool print(QWidget* parent);

  // Keeps the printer name under `valueName` with the window's persistence component.
  // The component must be destroyed before this report (created earlier, as a sibling).
  void keepPrinterIn(PersistentValues& store, const QString& valueName);

 private:
  void applyDateFormats();

  report::Report layout_;
  std::unique_ptr<CallsPipeline> rows_;
  report::ReportPrinter printer_;
};

}  // namespace velmor::calllog
