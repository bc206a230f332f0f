#pragma once
// The export wizard: writes every record of one table component, every field a column,
// to a file in one of several formats or to the clipboard. Pages: the format and target
// file (with the named setups), the text options (text formats only), and the
// run. An existing file is replaced without a question.
#include <QWizard>

#include "exchange/delimitedtext.h"
#include "exchange/ldif.h"
#include "exchange/tableexchange.h"
#include "exchange/xmlfile.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace velmor::exchange {

class CheckedPage;
class SetupsPanel;
class TextOptionsPanel;

struct ExportSettings {
  data::TableComponent* table = nullptr;
  QString defaultFile;
  TextOptions text;
  DataFormats formats;
  XmlTags xmlTags;
  QString setupsFile;
  QString title;          // the HTML page's title and the worksheet's name
  LdifLayout ldif;        // the LDIF file's entries
  QString statusCaption = "Exporting...";
};

class ExportWizard : public QWizard {
  Q_OBJECT
 public:
  enum class Format { Text = 0, Html, Xml, Sql, Xlsx, Ldif, Clipboard };
  enum PageId { FilePage, TextPage, RunPage };

  ExportWizard(ExportSettings settings, QWidget* parent = nullptr);

  Format format() const;
  void setFormat(Format format);
  // Writes the records; a failure gets a message box and false.
  bool runExport();

  QVariantMap setup() const;
  void applySetup(const QVariantMap& spec);

  QComboBox* formatBox;
  QLineEdit* fileEdit;
  TextOptionsPanel* textOptions;
  SetupsPanel* setups;
  QLabel* status;
  QLabel* outcome;

 private:
  CheckedPage* makeFilePage();
  CheckedPage* makeTextPage();
  CheckedPage* makeRunPage();
  void writeFile(const Sheet& sheet);

  ExportSettings settings_;
};

// Writes `bytes` to `path` in one step: the old file stays whole when writing fails.
// Raises velmor::FileWriteError.
void replaceFile(const QString& path, const QByteArray& bytes);

}  // namespace velmor::exchange
