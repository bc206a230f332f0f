/*
 * A four-page import wizard. XML is read on the file page's check and goes straight to the mapping
 * page; text is read on the text page's check, so the chosen options apply. Entering the mapping
 * page rebuilds one combo per field from source_. It is the commit page, and reaching the run page
 * starts runImport. A loaded setup's column choices wait in pendingMapping_ until the next
 * mapByName. done() keeps the wizard open while importing_ is set.
 */
#include "exchange/importwizard.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/guard.h"
#include "core/messages.h"
#include "exchange/wizardparts.h"

namespace velmor::exchange {

namespace {

// This is item 0 in every source combo: index 0 means no column, and index i means source column i
// - 1.
const QString kNoColumn = QStringLiteral("(not imported)");

}  // namespace

ImportWizard::ImportWizard(ImportSettings settings, QWidget* parent)
    : QWizard(parent), settings_(std::move(settings)) {
  setObjectName("ImportWizard");
  setWindowTitle("Import Wizard");
  setWizardStyle(QWizard::ClassicStyle);
  setPage(FilePage, makeFilePage());
  setPage(TextPage, makeTextPage());
  setPage(MappingPage, makeMappingPage());
  setPage(RunPage, makeRunPage());
  resize(560, 420);
}

CheckedPage* ImportWizard::makeFilePage() {
  auto* page = new CheckedPage("Source format and file", this);
  auto* layout = new QVBoxLayout(page);
  formatBox = new QComboBox(page);
  formatBox->addItems({"Text file", "XML file"});
  layout->addWidget(new QLabel("Import from:", page));
  layout->addWidget(formatBox);
  layout->addWidget(new QLabel("Source file:", page));
  auto* fileRow = new QHBoxLayout;
  fileEdit = new QLineEdit(settings_.defaultFile, page);
  auto* browse = new QPushButton("Browse...", page);
  fileRow->addWidget(fileEdit, 1);
  fileRow->addWidget(browse);
  layout->addLayout(fileRow);
  guardedConnect(browse, &QPushButton::clicked, this, [](ImportWizard* w, bool) {
    const QString file = QFileDialog::getOpenFileName(w, "Source file", w->fileEdit->text());
    if (!file.isEmpty()) w->fileEdit->setText(file);
  });
  layout->addStretch();
  layout->addWidget(new QLabel("Import setups:", page));
  setups = new SetupsPanel(
      Setups(settings_.setupsFile, "Import"), [this] { return setup(); },
      [this](const QVariantMap& spec) { applySetup(spec); }, page);
  layout->addWidget(setups);
  page->next = [this] { return format() == Format::Text ? TextPage : MappingPage; };
  // Text files are not read here, because the text page reads them once its options are set.
  page->check = [this] { return format() == Format::Xml ? readSource() : true; };
  return page;
}

CheckedPage* ImportWizard::makeTextPage() {
  auto* page = new CheckedPage("Text options", this);
  auto* layout = new QVBoxLayout(page);
  textOptions = new TextOptionsPanel(true, page);
  textOptions->setOptions(settings_.text);
  layout->addWidget(textOptions);
  page->check = [this] { return readSource(); };
  return page;
}

CheckedPage* ImportWizard::makeMappingPage() {
  auto* page = new CheckedPage("Fields and source columns", this);
  auto* layout = new QVBoxLayout(page);
  columns = new QTableWidget(0, 2, page);
  columns->setHorizontalHeaderLabels({"Field", "Source column"});
  columns->horizontalHeader()->setStretchLastSection(true);
  columns->verticalHeader()->hide();
  layout->addWidget(columns);
  // The page is rebuilt on every entry, so a different file or new options chosen on earlier pages
  // show up.
  page->enter = [this] { mapByName(); };
  // Once the import has run there is no way back to run it a second time.
  page->setCommitPage(true);
  page->setButtonText(QWizard::CommitButton, "Import");
  return page;
}

CheckedPage* ImportWizard::makeRunPage() {
  auto* page = new CheckedPage("Import", this);
  auto* layout = new QVBoxLayout(page);
  status = new QLabel(settings_.statusCaption, page);
  progress = new QProgressBar(page);
  outcome = new QLabel(page);
  outcome->setTextFormat(Qt::PlainText);  // quotes values and names from the data
  outcome->setWordWrap(true);
  layout->addWidget(status);
  layout->addWidget(progress);
  layout->addWidget(outcome);
  layout->addStretch();
  page->setFinalPage(true);
  // Run once the page is the one shown (its initializePage comes before), so that its
  // progress bar is what the user sees while the records go in.
  guardedConnect(this, &QWizard::currentIdChanged, this, [](ImportWizard* w, int id) {
    if (id == RunPage) w->runImport();
  });
  return page;
}

ImportWizard::Format ImportWizard::format() const { return static_cast<Format>(formatBox->currentIndex()); }

bool ImportWizard::readSource() {
  const QString path = fileEdit->text();
  QFile file(path);
  // isFile rejects both missing paths and directories before the open is tried.
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    Messages::error(this, QStringLiteral("The file \"%1\" cannot be opened.").arg(path));
    return false;
  }
  const QByteArray bytes = file.readAll();
  try {
    source_ = format() == Format::Xml ? readXml(bytes, settings_.xmlTags)
                                      : readDelimitedText(bytes, textOptions->options());
  } catch (const ExchangeError& e) {
    // A failed read clears source_, so records from an earlier read cannot reach the mapping or
    // the import.
    source_ = {};
    Messages::error(this, QStringLiteral("\"%1\" cannot be imported: %2.")
                              .arg(path, QString::fromStdString(e.text())));
    return false;
  }
  return true;
}

void ImportWizard::mapByName() {
  data::TableComponent& table = *settings_.table;
  columns->setRowCount(0);
  std::vector<FieldMapping> chosen = mappingByName(table, source_.columnNames);
  for (int f = 0; f < table.fieldCount(); ++f) {
    // AutoInc fields get no row, so row numbers differ from field indexes. That is why each name
    // item stores its field index under UserRole.
    if (table.field(f).type() == table::FieldType::AutoInc) continue;
    const int row = columns->rowCount();
    columns->insertRow(row);
    auto* name = new QTableWidgetItem(table.field(f).name());
    name->setData(Qt::UserRole, f);
    name->setFlags(Qt::ItemIsEnabled);
    columns->setItem(row, 0, name);
    auto* box = new QComboBox(columns);
    box->addItem(kNoColumn);
    box->addItems(source_.columnNames);
    for (const FieldMapping& m : chosen)
      if (m.field == f) box->setCurrentIndex(m.sourceColumn + 1);
    // Saved choices are matched by row and by column name. A non-empty saved name overrides the
    // name match, and a name missing from this source falls back to "(not imported)". An empty
    // entry keeps the name match.
    if (row < pendingMapping_.size() && !pendingMapping_[row].isEmpty()) {
      const int at = box->findText(pendingMapping_[row]);
      box->setCurrentIndex(at >= 0 ? at : 0);
    }
    columns->setCellWidget(row, 1, box);
  }
  // Cleared so a loaded setup applies only to the first rebuild after it.
  pendingMapping_.clear();
}

std::vector<FieldMapping> ImportWizard::mapping() const {
  std::vector<FieldMapping> result;
  for (int row = 0; row < columns->rowCount(); ++row) {
    const auto* box = static_cast<QComboBox*>(columns->cellWidget(row, 1));
    // Rows left on "(not imported)" produce no mapping entry.
    if (box->currentIndex() > 0)
      result.push_back({columns->item(row, 0)->data(Qt::UserRole).toInt(), box->currentIndex() - 1});
  }
  return result;
}

void ImportWizard::done(int result) {
  // Closing the wizard while the import runs only asks it to stop.
  if (importing_) {
    // While importing, only a reject (Cancel or close) is recorded, and it becomes a stop request.
    // Every result is swallowed until importing_ drops, so the dialog cannot close mid-import.
    if (result == QDialog::Rejected) cancelRequested_ = true;
    return;
  }
  QWizard::done(result);
}

bool ImportWizard::showProgress(int done) {
  emit recordsDone(done);
  // The bar (which repaints at once when its text changes) and a click on Cancel get
  // through now and then, not after every record.
  static constexpr qint64 kRepaintMs = 50;
  // An invalid timer paints at once. After that, painting and event processing happen at most
  // every 50 ms, and processEvents is what lets a Cancel click reach done().
  if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= kRepaintMs) {
    progress->setValue(done);
    QCoreApplication::processEvents();
    sinceRepaint_.restart();
  }
  // Returning false tells appendRecords to stop.
  return !cancelRequested_;
}

ImportResult ImportWizard::runImport() {
  status->setText(settings_.statusCaption);
  // The bar's range is the record count, and the format reads, for example, "40 of 120 records".
  progress->setRange(0, static_cast<int>(source_.records.size()));
  progress->setFormat(QStringLiteral("%v of %m records"));
  progress->setValue(0);
  cancelRequested_ = false;
  // Invalidated so the first showProgress call paints.
  sinceRepaint_.invalidate();
  // The guard sets importing_ for the call and clears it in its destructor, so the flag drops even
  // if appendRecords throws.
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  };
  const ImportResult result = [&] {
    Running running(importing_);
    return appendRecords(*settings_.table, source_, mapping(), settings_.formats,
                         [this](int done) { return showProgress(done); });
  }();
  // Repaints are throttled, so the bar is set to the final count here.
  progress->setValue(result.imported);
  const QString text = importSummary(result);
  outcome->setText(text);
  // A failure gets an error box and a cut-off value gets a warning. Any other outcome is shown
  // only in the label.
  if (result.failure) Messages::error(this, text);
  else if (result.firstCut) Messages::warning(this, text);
  return result;
}

QStringList ImportWizard::savedMapping() const {
  QStringList byRow;
  for (int row = 0; row < columns->rowCount(); ++row) {
    const auto* box = static_cast<QComboBox*>(columns->cellWidget(row, 1));
    // Choices are saved as source column names, empty for "(not imported)", so they still apply
    // when a file's columns come in another order.
    byRow << (box->currentIndex() > 0 ? box->currentText() : QString());
  }
  return byRow;
}

QVariantMap ImportWizard::setup() const {
  QVariantMap spec = textOptions->toMap();
  spec["format"] = formatBox->currentIndex();
  spec["file"] = fileEdit->text();
  // Column choices are saved only once the mapping page has been filled.
  if (columns->rowCount() > 0) spec["columns"] = savedMapping();
  return spec;
}

void ImportWizard::applySetup(const QVariantMap& spec) {
  textOptions->fromMap(spec);
  if (spec.contains("format")) formatBox->setCurrentIndex(spec["format"].toInt());
  if (spec.contains("file")) fileEdit->setText(spec["file"].toString());
  // A setup without "columns" yields an empty list and clears any earlier pending choices.
  pendingMapping_ = spec["columns"].toStringList();
}

}  // namespace velmor::exchange
