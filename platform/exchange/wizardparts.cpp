/*
 * Builds the parts the exchange wizards share: a panel of text file options, a row of buttons that
 * keeps named setups, and a wizard page whose check, entry step and next page are given as
 * functions. TextOptionsPanel turns combo box positions into TextOptions and back, and with toMap
 * and fromMap turns its raw widget state into a QVariantMap and back. SetupsPanel takes the map to
 * store from its `current` function, keeps it through Setups, and hands a loaded map to `apply`,
 * so toMap and fromMap fit those two slots.
 */
#include "exchange/wizardparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "core/guard.h"
#include "core/messages.h"

namespace velmor::exchange {

namespace {

// Ordered as the first four items of the separator box, so a box position indexes this list
// directly; "Other" sits at position 4, one past its end. The record ends below follow the record
// separator box the same way.
const QList<QChar> kSeparators = {'\t', ',', ';', ' '};
const QStringList kRecordEnds = {"\r\n", "\n", "\r"};

}  // namespace

TextOptionsPanel::TextOptionsPanel(bool forReading, QWidget* parent)
    : QWidget(parent), forReading_(forReading) {
  auto* form = new QFormLayout(this);
  separator = new QComboBox(this);
  separator->addItems({"Tab", "Comma", "Semicolon", "Space", "Other"});
  otherSeparator = new QLineEdit(this);
  otherSeparator->setMaxLength(1);
  auto* sepRow = new QHBoxLayout;
  sepRow->addWidget(separator);
  sepRow->addWidget(otherSeparator);
  form->addRow("Field separator:", sepRow);
  qualifier = new QComboBox(this);
  qualifier->addItems({"Double quote (\")", "Single quote (')", "None"});
  form->addRow("Text qualifier:", qualifier);
  recordSeparator = new QComboBox(this);
  recordSeparator->addItems({"CR LF", "LF", "CR"});
  form->addRow("Record separator:", recordSeparator);
  charset = new QComboBox(this);
  charset->addItems({"ANSI (Windows)", "UTF-8"});
  form->addRow("Character set:", charset);
  keepBlanks = new QCheckBox("Keep leading and trailing blanks", this);
  fixedWidth = new QCheckBox("Fixed width (every field padded to its width)", this);
  // Both check boxes are built but only the one for this direction is shown, so the other methods
  // can touch both without checks.
  form->addRow(forReading ? keepBlanks : fixedWidth);
  (forReading ? fixedWidth : keepBlanks)->hide();
  titleLine = new QCheckBox(forReading ? "First line holds the field names" : "Title line with the field names", this);
  form->addRow(titleLine);
  // Sets every box from a default TextOptions so the panel opens on its defaults.
  setOptions(TextOptions{});
}

TextOptions TextOptionsPanel::options() const {
  TextOptions o;
  const int s = separator->currentIndex();
  // Positions 0 to 3 come from kSeparators; "Other" takes the first character typed, or a tab when
  // the field is empty.
  o.separator = s < kSeparators.size() ? kSeparators[s]
                                       : (otherSeparator->text().isEmpty() ? QChar('\t') : otherSeparator->text()[0]);
  o.qualifier = qualifier->currentIndex() == 0 ? QChar('"') : qualifier->currentIndex() == 1 ? QChar('\'') : QChar();
  o.recordSeparator = kRecordEnds[recordSeparator->currentIndex()];
  o.charset = charset->currentIndex() == 0 ? Charset::Ansi : Charset::Utf8;
  // When writing, blanks are always kept whatever the hidden box holds; when reading, fixed width
  // is always off.
  o.keepBlanks = forReading_ ? keepBlanks->isChecked() : true;
  o.fixedWidth = !forReading_ && fixedWidth->isChecked();
  o.titleLine = titleLine->isChecked();
  return o;
}

void TextOptionsPanel::setOptions(const TextOptions& o) {
  const qsizetype s = kSeparators.indexOf(o.separator);
  // A separator not in kSeparators selects "Other" and goes into the text field, e.g. '|' gives
  // position 4 and the text "|".
  separator->setCurrentIndex(s >= 0 ? static_cast<int>(s) : 4);
  otherSeparator->setText(s >= 0 ? QString() : QString(o.separator));
  qualifier->setCurrentIndex(o.qualifier == '"' ? 0 : o.qualifier == '\'' ? 1 : 2);
  // An unknown record end gives indexOf -1, raised to 0, so it shows as CR LF.
  recordSeparator->setCurrentIndex(std::max<int>(0, static_cast<int>(kRecordEnds.indexOf(o.recordSeparator))));
  charset->setCurrentIndex(o.charset == Charset::Ansi ? 0 : 1);
  keepBlanks->setChecked(o.keepBlanks);
  fixedWidth->setChecked(o.fixedWidth);
  titleLine->setChecked(o.titleLine);
}

// Stores widget positions and states, not TextOptions values, so a separator typed under "Other"
// is kept as text beside position 4.
QVariantMap TextOptionsPanel::toMap() const {
  return {{"separator", separator->currentIndex()}, {"otherSeparator", otherSeparator->text()},
          {"qualifier", qualifier->currentIndex()}, {"recordSeparator", recordSeparator->currentIndex()},
          {"charset", charset->currentIndex()},     {"keepBlanks", keepBlanks->isChecked()},
          {"fixedWidth", fixedWidth->isChecked()},  {"titleLine", titleLine->isChecked()}};
}

// Only keys present change their widget, so an empty map, as Setups::load gives for an unknown
// name, changes nothing.
void TextOptionsPanel::fromMap(const QVariantMap& map) {
  if (map.contains("separator")) separator->setCurrentIndex(map["separator"].toInt());
  if (map.contains("otherSeparator")) otherSeparator->setText(map["otherSeparator"].toString());
  if (map.contains("qualifier")) qualifier->setCurrentIndex(map["qualifier"].toInt());
  if (map.contains("recordSeparator")) recordSeparator->setCurrentIndex(map["recordSeparator"].toInt());
  if (map.contains("charset")) charset->setCurrentIndex(map["charset"].toInt());
  if (map.contains("keepBlanks")) keepBlanks->setChecked(map["keepBlanks"].toBool());
  if (map.contains("fixedWidth")) fixedWidth->setChecked(map["fixedWidth"].toBool());
  if (map.contains("titleLine")) titleLine->setChecked(map["titleLine"].toBool());
}

SetupsPanel::SetupsPanel(Setups store, std::function<QVariantMap()> current,
                                         std::function<void(const QVariantMap&)> apply, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), current_(std::move(current)), apply_(std::move(apply)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  list = new QComboBox(this);
  list->setEditable(true);
  list->setMinimumWidth(160);
  auto* save = new QPushButton("Save", this);
  auto* load = new QPushButton("Load", this);
  auto* remove = new QPushButton("Delete", this);
  row->addWidget(list, 1);
  row->addWidget(save);
  row->addWidget(load);
  row->addWidget(remove);
  guardedConnect(save, &QPushButton::clicked, this, [](SetupsPanel* p, bool) { p->saveAs(p->list->currentText()); });
  guardedConnect(load, &QPushButton::clicked, this, [](SetupsPanel* p, bool) { p->loadNamed(p->list->currentText()); });
  guardedConnect(remove, &QPushButton::clicked, this, [](SetupsPanel* p, bool) { p->deleteNamed(p->list->currentText()); });
  refill();
}

// The name is trimmed before it is stored and shown. Setups::save throws FileWriteError when the
// file cannot be written, and then the list is not refilled.
void SetupsPanel::saveAs(const QString& name) {
  if (name.trimmed().isEmpty()) {
    Messages::error(this, "Type a name for the setup first.");
    return;
  }
  store_.save(name.trimmed(), current_());
  refill();
  list->setCurrentText(name.trimmed());
}

void SetupsPanel::loadNamed(const QString& name) {
  // The typed text must equal a stored name exactly, letter case and blanks included.
  if (!store_.names().contains(name)) {
    Messages::error(this, QStringLiteral("There is no setup named \"%1\".").arg(name));
    return;
  }
  apply_(store_.load(name));
}

void SetupsPanel::deleteNamed(const QString& name) {
  if (!store_.names().contains(name)) {
    Messages::error(this, QStringLiteral("There is no setup named \"%1\".").arg(name));
    return;
  }
  store_.remove(name);
  refill();
}

void SetupsPanel::refill() {
  // clear() empties the edit text of an editable box, so the typed text is kept first and put back
  // after the list is refilled.
  const QString typed = list->currentText();
  list->clear();
  list->addItems(store_.names());
  list->setCurrentText(typed);
}

CheckedPage::CheckedPage(const QString& title, QWidget* parent) : QWizardPage(parent) { setTitle(title); }

bool CheckedPage::validatePage() {
  bool ok = true;
  // The page refuses to go on when check returns false or runGuarded reports false; with no check
  // set it always goes on.
  if (check && !runGuarded([&] { ok = check(); })) ok = false;
  return ok;
}

void CheckedPage::initializePage() {
  if (enter) runGuarded(enter);
}

// The next page comes from `next` when it is set, else from the wizard's own order.
int CheckedPage::nextId() const { return next ? next() : QWizardPage::nextId(); }

}  // namespace velmor::exchange
