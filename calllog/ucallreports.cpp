/*
 * Provides the calls reports: a row source over the calls table, the two layouts, and a report
 * object that ties a layout, its rows and a printer together. PrintedReport::print applies the
 * date format and then hands the layout and rows to the printer, which walks CallsPipeline through
 * first, next, atEnd and fieldText. The pipeline finds its table through the lookup function at
 * each walk. It either reads the whole view with a fresh reader or gives only the current row. The
 * printer catalogue is one shared static, and each PrintedReport builds its printer from it when
 * constructed.
 */
#include "ucallreports.h"

#include <QPointer>
#include <QTime>

#include "dataset/datasource.h"
#include "dataset/settings.h"
#include "dataset/tablecomponent.h"
#include "dataset/viewreader.h"
#include "widgets/dbedits.h"
#include "widgets/persistence.h"

namespace velmor::calllog {

using namespace velmor::report;

namespace {

// Times print as the main window's time field shows them.
bool isTimeField(data::TableComponent& table, int index) {
  // Checks that the index lies inside the table before reading the field's type.
  return index >= 0 && index < table.fieldCount() &&
         table.field(index).type() == table::FieldType::Time;
}

QString timeText(const table::Value& value) {
  // A null time prints as empty text; any other value's milliseconds since midnight become a QTime
  // for the edit's formatter.
  if (value.isNull()) return {};
  return DbTimeEdit::format(QTime::fromMSecsSinceStartOfDay(value.time().msecs));
}

report::PrinterCatalogue& reportPrinters() {
  // Created from the system's printers on first use; setPrinterCatalogue replaces it.
  static report::PrinterCatalogue printers = report::PrinterCatalogue::system();
  return printers;
}

Font italic() {
  Font f;
  f.italic = true;
  return f;
}

Font bold() {
  Font f;
  f.bold = true;
  return f;
}

}  // namespace

// ---------------------------------------------------------------- pipeline

CallsPipeline::CallsPipeline(QString userName, SourceLookup source, Range range)
    : userName_(std::move(userName)), source_(std::move(source)), range_(range) {}

CallsPipeline::~CallsPipeline() = default;

// A fresh reader at every walk: it takes the filter the table carries now.
void CallsPipeline::first() {
  // The old reader is dropped first, so an early return leaves no reader from a previous walk.
  reader_.reset();
  data::TableComponent* table = this->table();
  if (!table || !table->isActive()) {
    atEnd_ = true;
    return;
  }
  if (range_ == Range::CurrentRecord) {
    // The row the window shows; an empty view has none (a new row being typed counts).
    atEnd_ = table->state() == data::TableComponent::State::Browse && table->isEmpty();
    return;
  }
  reader_ = table->createViewReader();
  atEnd_ = !reader_->first();
}

void CallsPipeline::next() {
  if (atEnd_) return;
  // The current-record range always ends after one row.
  atEnd_ = range_ == Range::CurrentRecord || !reader_->next();
}

bool CallsPipeline::atEnd() const { return atEnd_; }

data::TableComponent* CallsPipeline::table() const {
  // A missing lookup function and a null data source both give no table, and first() then treats
  // the report as empty.
  data::DataSource* source = source_ ? source_() : nullptr;
  return source ? source->dataSet() : nullptr;
}

QString CallsPipeline::fieldText(const QString& name) const {
  // This dereferences without a check, so it needs a table; first() ends the walk at once when
  // there is none.
  data::TableComponent& table = *this->table();
  if (range_ == Range::CurrentRecord) {
    const data::Field f = table.fieldByName(name);
    if (f.type() == table::FieldType::Time) return timeText(f.value());
    return f.asString();
  }
  const int index = reader_->fieldIndex(name);
  if (index < 0) return table.fieldByName(name).asString();  // raises "Field 'X' not found"
  // Time fields go through timeText so that they match the main window; other fields use the
  // reader's own text.
  if (isTimeField(table, index)) return timeText(reader_->value(index));
  return reader_->text(index);
}

// ---------------------------------------------------------------- layouts

Report callReportLayout() {
  Report r;
  r.header.height = 15.9;
  Element dateHeading = label("Date", 2.1, 10.6);
  dateHeading.width = 15.0;
  // Centred texts get the room of the whole line, so that long titles stay whole.
  r.header.elements = {
      variable(ElementKind::PrintDate, 3.7, 0.8),
      named(centredAt(label("Call Report", 0, 0), 101.6, 60), "ppreportdesc"),
      variable(ElementKind::PageSet, 190.5, 0.8),
      named(centredAt(label("From 01/01/2006 To 12/31/2006", 0, 4.2), 100.7, 60), "pprange"),
      named(dateHeading, "pphdate"),
      label("From", 21.2, 10.6),
      label("Regarding", 72.0, 10.6),
      label("Details", 141.8, 10.6),
      rule(2.1, 14.8, 203.2, 0.75),
  };
  r.detail.height = 8.2;
  r.detail.elements = {
      named(field("DDate", 2.1, 0.5), "ppDate"),
      field("DName", 20.9, 0.5, 48.9),
      field("DRegarding", 72.0, 0.5, 67.7),
      memo("DDetails", 141.8, 0.5, 59.3),
  };
  r.footer.height = 6.1;
  return r;
}

Report displayedCallLayout() {
  Font big = bold();
  big.pointSize = 20;
  // A second, larger copy of the first phone number, in 20-point bold, printed beside the small
  // one.
  Element bigPhone = field("DPhone1", 124.9, 14.8, 0, big);
  bigPhone.height = 8.5;
  Report r;
  r.header.height = 6.6;
  r.detail.height = 110.1;
  r.detail.elements = {
      label("Date:", 2.1, 2.1, italic()),
      field("DDate", 21.2, 2.1, 0, bold()),
      rightAligned(label("Time:", 46.6, 2.1, italic()), 10.6),
      field("DTime", 59.3, 2.1, 0, bold()),
      rightAligned(label("Task:", 112.2, 2.1, italic()), 10.6),
      field("DTask", 124.9, 2.1, 0, bold()),
      label("From/To:", 2.1, 8.5, italic()),
      field("DName", 21.2, 8.5, 0, bold()),
      rightAligned(label("Company:", 107.2, 8.5, italic()), 15.7),
      field("DCompany", 124.9, 8.5, 0, bold()),
      label("Phone:", 2.1, 14.8, italic()),
      field("DPhone1", 21.2, 14.8, 0, bold()),
      rightAligned(label("Ext:", 50.8, 14.8, italic()), 6.1),
      field("DExt1", 59.3, 14.8, 0, bold()),
      bigPhone,
      label("Regarding:", 2.1, 21.2, italic()),
      field("DRegarding", 21.2, 21.2, 0, bold()),
      label("Details:", 2.1, 27.5, italic()),
      memo("DDetails", 21.2, 27.5, 76.2, 61.4, bold()),
      label("Actions:", 110.3, 27.5, italic()),
      memo("DActions", 124.9, 27.5, 76.2, 61.4, bold()),
      label("Follow up:", 2.1, 93.1, italic()),
      checkBox("DFollowup", 21.2, 92.3, 6.35),
      label("Future F/U Date:", 29.6, 93.1, italic()),
      field("DFDate", 57.2, 93.1, 0, bold()),
  };
  r.footer.height = 6.1;
  // The label's text is wider than the room before the date and time; it is cut off
  // there, so that the two do not print over each other.
  Element product = label("VelmorCalls - ", 144.7, 0);
  // The width is 163.0 - 144.7 = 18.3, so the label ends where the date and time begin.
  product.width = 163.0 - 144.7;
  r.footer.elements = {product, variable(ElementKind::DateTime, 163.0, 0)};
  return r;
}

// ---------------------------------------------------------------- printed report

PrintedReport::PrintedReport(const QString& name, Report layout,
                             std::unique_ptr<CallsPipeline> rows, QObject* parent)
    : QObject(parent), layout_(std::move(layout)), rows_(std::move(rows)), printer_(reportPrinters()) {
  setObjectName(name);
}

// Assigns into the function-local static, so every later reportPrinters() call returns the new
// catalogue.
void PrintedReport::setPrinterCatalogue(report::PrinterCatalogue catalogue) {
  reportPrinters() = std::move(catalogue);
}

// The date variables print in the program's date format as it is at print time.
void PrintedReport::applyDateFormats() {
  layout_.dateFormat = data::ClientSettings::instance().shortDateFormat();
}

bool PrintedReport::print(QWidget* parent) {
  // The date format is applied before each print, so a change to the program's format shows up
  // without rebuilding the report.
  applyDateFormats();
  return printer_.print(layout_, *rows_, parent);
}

void PrintedReport::keepPrinterIn(PersistentValues& store, const QString& valueName) {
  // The getter and setter hold a QPointer. Once the report is destroyed, the getter returns an
  // empty name and the setter ignores the value.
  QPointer<PrintedReport> self = this;
  store.addItem(
      valueName, [self] { return self ? self->printer_.printerName() : QString(); },
      [self](const QString& name) {
        if (self) self->printer_.setPrinterName(name);
      });
}

}  // namespace velmor::calllog
