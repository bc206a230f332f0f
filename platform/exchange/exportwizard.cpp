/*
 * A three-page export wizard. The file page picks the format, target file and named setups. For
 * Text and Clipboard it goes on to the text options page; every other format goes straight to the
 * run page. Entering the run page calls runExport: it copies the table into a Sheet, writeFile
 * turns that into the chosen format, and for text formats it then counts the values the character
 * set could not hold. setup and applySetup turn the page controls into a map and back, which the
 * setups panel stores and loads.
 */
#include "exchange/exportwizard.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "core/guard.h"
#include "core/messages.h"
#include "dataset/connection.h"
#include "exchange/htmltable.h"
#include "exchange/ldif.h"
#include "exchange/spreadsheet.h"
#include "exchange/sqlscript.h"
#include "exchange/wizardparts.h"

namespace velmor::exchange {

// QSaveFile writes to a temporary file and replaces `path` only on commit. An open error, a short
// write or a failed commit throws with the file's error text, and the uncommitted temporary file
// is discarded.
void replaceFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw FileWriteError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

ExportWizard::ExportWizard(ExportSettings settings, QWidget* parent)
    : QWizard(parent), settings_(std::move(settings)) {
  setObjectName("ExportWizard");
  setWindowTitle("Export Wizard");
  setWizardStyle(QWizard::ClassicStyle);
  setPage(FilePage, makeFilePage());
  setPage(TextPage, makeTextPage());
  setPage(RunPage, makeRunPage());
  resize(560, 420);
}

CheckedPage* ExportWizard::makeFilePage() {
  auto* page = new CheckedPage("Target format and file", this);
  auto* layout = new QVBoxLayout(page);
  formatBox = new QComboBox(page);
  // The item order must match the Format enum (Text = 0 ... Clipboard = 6), because format() and
  // setFormat cast between index and enum.
  formatBox->addItems({"Text file", "HTML page", "XML file", "SQL script", "Excel workbook (XLSX)",
                       "LDIF directory entries", "Clipboard"});
  layout->addWidget(new QLabel("Export to:", page));
  layout->addWidget(formatBox);
  layout->addWidget(new QLabel("Target file:", page));
  auto* fileRow = new QHBoxLayout;
  fileEdit = new QLineEdit(settings_.defaultFile, page);
  auto* browse = new QPushButton("Browse...", page);
  fileRow->addWidget(fileEdit, 1);
  fileRow->addWidget(browse);
  layout->addLayout(fileRow);
  // The handler receives the wizard as its first argument. Overwrite confirmation is turned off
  // because the export replaces the target without asking anyway.
  guardedConnect(browse, &QPushButton::clicked, this, [](ExportWizard* w, bool) {
    const QString file = QFileDialog::getSaveFileName(w, "Target file", w->fileEdit->text(), {}, nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (!file.isEmpty()) w->fileEdit->setText(file);
  });
  guardedConnect(formatBox, &QComboBox::currentIndexChanged, this,
                 [](ExportWizard* w, int) { w->fileEdit->setEnabled(w->format() != Format::Clipboard); });
  layout->addStretch();
  layout->addWidget(new QLabel("Export setups:", page));
  setups = new SetupsPanel(
      Setups(settings_.setupsFile, "Export"), [this] { return setup(); },
      [this](const QVariantMap& spec) { applySetup(spec); }, page);
  layout->addWidget(setups);
  // Only Text and Clipboard use the text options page.
  page->next = [this] { return format() == Format::Text || format() == Format::Clipboard ? TextPage : RunPage; };
  // The file name is tested trimmed, so a name of only blanks counts as none; writeFile trims the
  // same way. Clipboard needs no file and always passes.
  page->check = [this] {
    if (format() != Format::Clipboard && fileEdit->text().trimmed().isEmpty()) {
      Messages::error(this, "Choose the file to export to.");
      return false;
    }
    return true;
  };
  return page;
}

CheckedPage* ExportWizard::makeTextPage() {
  auto* page = new CheckedPage("Text options", this);
  auto* layout = new QVBoxLayout(page);
  textOptions = new TextOptionsPanel(false, page);
  textOptions->setOptions(settings_.text);
  layout->addWidget(textOptions);
  return page;
}

CheckedPage* ExportWizard::makeRunPage() {
  auto* page = new CheckedPage("Export", this);
  auto* layout = new QVBoxLayout(page);
  status = new QLabel(settings_.statusCaption, page);
  outcome = new QLabel(page);
  outcome->setTextFormat(Qt::PlainText);  // quotes values and names from the data
  outcome->setWordWrap(true);
  layout->addWidget(status);
  layout->addWidget(outcome);
  layout->addStretch();
  page->setFinalPage(true);
  // Each entry to the page runs the export. Back is disabled only after success; after a failure
  // it stays usable, so the choices can still be changed.
  page->enter = [this] {
    if (runExport()) button(QWizard::BackButton)->setEnabled(false);
  };
  return page;
}

// This cast works only while the combo items stay in enum order.
ExportWizard::Format ExportWizard::format() const { return static_cast<Format>(formatBox->currentIndex()); }

void ExportWizard::setFormat(Format f) { formatBox->setCurrentIndex(static_cast<int>(f)); }

bool ExportWizard::runExport() {
  status->setText(settings_.statusCaption);
  // ok becomes true only if the lambda reaches its last step, so a throw anywhere in it makes
  // runExport return false even when runGuarded itself returns.
  bool ok = false;
  const bool ran = runGuarded([&] {
    // The rows are copied from the table once, so the same snapshot is both written and counted
    // for lost characters.
    const Sheet sheet = sheetFromTable(*settings_.table);
    writeFile(sheet);
    QString text = QStringLiteral("%1 record(s) exported.").arg(sheet.rows.size());
    // A text file in ANSI has no place for Greek or CJK letters: say so rather than
    // let the '?' that stands for them pass unseen.
    const bool asText = format() == Format::Text || format() == Format::Clipboard;
    // Other formats skip the check, and their count stays 0. For example, 3 lost values, the first
    // in record 2 of column "Name", add " 3 value(s) ... record 2, field Name.".
    const UnwritableValues lost = asText ? unwritableValues(sheet, textOptions->options(), settings_.formats)
                                        : UnwritableValues{};
    if (lost.count > 0)
      text += QStringLiteral(" %1 value(s) held characters that the chosen character set lacks; they were "
                             "written as \"?\", the first in record %2, field %3. UTF-8 keeps them.")
                  .arg(QString::number(lost.count), QString::number(lost.firstRecord), lost.firstColumn);
    outcome->setText(text);
    // Lost characters also raise a warning box, not just a line on the page.
    if (lost.count > 0) Messages::warning(this, text);
    ok = true;
  });
  return ran && ok;
}

namespace {

// A table, memo, index or log file of the data folder, which an export (replacing its
// target without a question) would destroy.
bool isTableFileOfDataFolder(const QString& path, const data::TableComponent& table) {
  // Without a data folder nothing can collide, so every target is allowed.
  const QString folder = table.connection().dataFolder();
  if (folder.isEmpty()) return false;
  const QFileInfo target(path);
  // Canonical paths are compared so that relative paths, "." and ".." segments and symbolic links
  // to the data folder are all caught.
  if (QFileInfo(target.absolutePath()).canonicalFilePath() != QFileInfo(folder).canonicalFilePath()) return false;
  // The name is lowercased first, so "Orders.ADT" is blocked like "orders.adt".
  const QString name = target.fileName().toLower();
  for (const char* suffix : {".adt", ".adm", ".adi", ".adt-log"})
    if (name.endsWith(QLatin1String(suffix))) return true;
  return false;
}

}  // namespace

void ExportWizard::writeFile(const Sheet& sheet) {
  const DataFormats& f = settings_.formats;
  const QString path = fileEdit->text().trimmed();
  // The guard applies only to formats that write a file. The message shows the absolute path with
  // the platform's separators.
  if (format() != Format::Clipboard && isTableFileOfDataFolder(path, *settings_.table)) {
    throw FileWriteError(QStringLiteral("Cannot write %1: it is a table file of the data folder. Choose another name.")
                             .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()))
                             .toStdString());
  }
  switch (format()) {
    case Format::Text: replaceFile(path, writeText(sheet, textOptions->options(), f)); return;
    case Format::Html: replaceFile(path, writeHtml(sheet, f, settings_.title)); return;
    case Format::Xml: replaceFile(path, writeXml(sheet, f, settings_.xmlTags)); return;
    case Format::Sql:
      // The statements insert into a table named as the exported one ("name.adt": "name").
      replaceFile(path, writeSqlScript(sheet, f, QFileInfo(settings_.table->tableName()).completeBaseName()));
      return;
    case Format::Ldif: replaceFile(path, writeLdif(sheet, f, settings_.ldif)); return;
    case Format::Xlsx: {
      // Written beside the target and moved over it, so a failure keeps the old file.
      const QString partial = path + ".partial";
      writeXlsx(partial, sheet, f, settings_.title);
      // If an old target exists and cannot be removed, the partial file is deleted and the old
      // target stays.
      if (QFile::exists(path) && !QFile::remove(path)) {
        QFile::remove(partial);
        throw FileWriteError(QStringLiteral("Cannot replace %1").arg(path).toStdString());
      }
      if (!QFile::rename(partial, path))
        throw FileWriteError(QStringLiteral("Cannot write %1").arg(path).toStdString());
      return;
    }
    case Format::Clipboard: {
      TextOptions o = textOptions->options();
      // The text is encoded in the chosen character set and then decoded with the same set, so the
      // clipboard gets the same characters a file would hold, '?' included.
      QApplication::clipboard()->setText(decodeText(writeText(sheet, o, f), o.charset));
      return;
    }
  }
}

QVariantMap ExportWizard::setup() const {
  // The map holds the text options plus the format as a combo index and the file field as typed,
  // untrimmed.
  QVariantMap spec = textOptions->toMap();
  spec["format"] = formatBox->currentIndex();
  spec["file"] = fileEdit->text();
  return spec;
}

void ExportWizard::applySetup(const QVariantMap& spec) {
  textOptions->fromMap(spec);
  // Keys missing from the map leave the current choice unchanged. The stored index depends on the
  // combo order.
  if (spec.contains("format")) formatBox->setCurrentIndex(spec["format"].toInt());
  if (spec.contains("file")) fileEdit->setText(spec["file"].toString());
}

}  // namespace velmor::exchange
