#pragma once
// The import wizard: appends records from a delimited text or XML file to one table
// component. Pages: the format and source file (with the named setups), the
// text options (text files only), the columns that fill each field, and the run.
#include <QElapsedTimer>
#include <QWizard>
#include <vector>

#include "exchange/delimitedtext.h"
#include "exchange/tableexchange.h"
#include "exchange/xmlfile.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableWidget;

namespace velmor::exchange {

class CheckedPage;
class SetupsPanel;
class TextOptionsPanel;

struct ImportSettings {
  data::TableComponent* table = nullptr;
  QString defaultFile;
  TextOptions text;
  DataFormats formats;
  XmlTags xmlTags;
  QString setupsFile;  // the ini file of the named setups
  QString statusCaption = "Importing...";
};

class ImportWizard : public QWizard {
  Q_OBJECT
 public:
  enum class Format { Text = 0, Xml = 1 };
  enum PageId { FilePage, TextPage, MappingPage, RunPage };

  ImportWizard(ImportSettings settings, QWidget* parent = nullptr);

  // The steps the pages run, callable on their own.
  // Reads the chosen file in the chosen format; a file that is missing, not text or not
  // well-formed gets a message box and false, and nothing is imported.
  bool readSource();
  const SourceRecords& source() const { return source_; }
  // Fills the columns page from the source's columns by name (or position).
  void mapByName();
  std::vector<FieldMapping> mapping() const;
  // Appends the records, the progress bar counting them; says how it ended in a message
  // box. Cancel (or closing the wizard) while it runs stops it between two records.
  ImportResult runImport();
  bool importing() const { return importing_; }

  QVariantMap setup() const;
  void applySetup(const QVariantMap& spec);

  Format format() const;
  QComboBox* formatBox;
  QLineEdit* fileEdit;
  TextOptionsPanel* textOptions;
  SetupsPanel* setups;
  QTableWidget* columns;  // one row per field: its name, and the source column chosen
  QLabel* status;
  QProgressBar* progress;
  QLabel* outcome;

 signals:
  // While the import runs, after each record: how many are done.
  void recordsDone(int done);

 protected:
  void done(int result) override;

 private:
  bool showProgress(int done);
  CheckedPage* makeFilePage();
  CheckedPage* makeTextPage();
  CheckedPage* makeMappingPage();
  CheckedPage* makeRunPage();
  QStringList savedMapping() const;

  ImportSettings settings_;
  SourceRecords source_;
  QStringList pendingMapping_;  // a loaded setup's columns, by field
  bool importing_ = false;
  bool cancelRequested_ = false;
  QElapsedTimer sinceRepaint_;
};

}  // namespace velmor::exchange
