#include "dblookupcombo.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>

#include "core/guard.h"
#include "dataset/viewreader.h"

namespace velmor {

namespace {

// The drop-down list: rows of one or two columns, no header, horizontal lines.
QTreeView* makeListView() {
  auto* view = new QTreeView;
  view->setHeaderHidden(true);
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setUniformRowHeights(true);
  view->setAllColumnsShowFocus(true);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A rule for the items leaves the style's own pale selection under the palette's
  // light highlighted text; the current row takes the palette's highlight pair.
  view->setStyleSheet(QStringLiteral(
      "QTreeView::item { border-bottom: 1px solid palette(midlight); padding: 1px 3px; }"
      "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
  return view;
}

}  // namespace

// ---------------------------------------------------------------- lookup

DbLookupCombo::DbLookupCombo(QWidget* parent)
    : QComboBox(parent), link_(this), list_(new QStandardItemModel(this)) {
  setModel(list_);
  setView(makeListView());
  setInsertPolicy(QComboBox::NoInsert);
  setFreeText(true);
  link_.onShowField = [this] { showField(); };
  link_.onWriteField = [this] { writeField(); };
  guardedConnect(this, &QComboBox::activated, this, &DbLookupCombo::onChosen);
}

void DbLookupCombo::bind(data::DataSource* source, const QString& fieldName) {
  link_.setFieldName(fieldName);
  link_.setDataSource(source);
}

void DbLookupCombo::setListSource(data::DataSource* source, const QString& keyField,
                                  const QStringList& listFields) {
  if (listSource_) disconnect(listSource_, nullptr, this, nullptr);
  listSource_ = source;
  keyField_ = keyField;
  listFields_ = listFields.isEmpty() ? QStringList{keyField} : listFields;
  listStale_ = true;
  if (source) {
    auto stale = [this] { listStale_ = true; };
    connect(source, &data::DataSource::dataSetChanged, this, stale);
    connect(source, &data::DataSource::stateChanged, this, stale);
  }
  rebuildListIfStale();
  showField();
}

void DbLookupCombo::setFreeText(bool on) {
  freeText_ = on;
  setEditable(on);
  if (on && lineEdit() != watchedEdit_) {
    watchedEdit_ = lineEdit();
    if (completer()) {
      completer()->setCaseSensitivity(completionCase_);
      completer()->setCompletionMode(QCompleter::InlineCompletion);
    }
    link_.limitToField(lineEdit());
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
      if (!link_.isEditing() && !tryBeginChange(link_)) return link_.reset();
      link_.markModified();
    });
  }
  showField();
}

void DbLookupCombo::setCompletionCaseSensitive(bool on) {
  completionCase_ = on ? Qt::CaseSensitive : Qt::CaseInsensitive;
  if (freeText_ && completer()) completer()->setCaseSensitivity(completionCase_);
}

void DbLookupCombo::setSortedAscending(bool on) {
  sorted_ = on;
  listStale_ = true;
}

void DbLookupCombo::rebuildListIfStale() {
  if (!listStale_) return;
  listStale_ = false;
  QSignalBlocker block(this);
  const QString shown = currentText();
  list_->clear();
  list_->setColumnCount(int(listFields_.size()));
  runGuarded([this] { readList(); });
  if (freeText_) {
    // Clearing the list empties the box's text: put back what it showed.
    setCurrentIndex(-1);
    setEditText(shown);
  }
}

void DbLookupCombo::readList() {
  data::TableComponent* table = listSource_ ? listSource_->dataSet() : nullptr;
  if (!table || !table->isActive()) return;
  struct Entry {
    QString key;
    QStringList columns;
  };
  std::vector<Entry> entries;
  auto reader = table->createViewReader();
  const int key = reader->fieldIndex(keyField_);
  std::vector<int> columns;
  for (const QString& name : listFields_) columns.push_back(reader->fieldIndex(name));
  for (bool more = reader->first(); more; more = reader->next()) {
    Entry e;
    e.key = key >= 0 ? reader->text(key) : QString();
    for (int c : columns) e.columns << (c >= 0 ? reader->text(c) : QString());
    entries.push_back(std::move(e));
  }
  if (sorted_) {
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      return a.columns.value(0).compare(b.columns.value(0), Qt::CaseInsensitive) < 0;
    });
  }
  for (const Entry& e : entries) {
    QList<QStandardItem*> row;
    for (const QString& text : e.columns) row << new QStandardItem(text);
    row[0]->setData(e.key, Qt::UserRole);
    list_->appendRow(row);
  }
}

int DbLookupCombo::listCount() {
  rebuildListIfStale();
  return list_->rowCount();
}

bool DbLookupCombo::isListed(const QString& text) {
  rebuildListIfStale();
  for (int r = 0; r < list_->rowCount(); ++r) {
    if (list_->item(r, 0)->text().compare(text, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

void DbLookupCombo::showField() {
  const auto f = link_.field();
  const QString value = f ? f->asString() : QString();
  lastReported_.clear();
  showing_ = true;
  QSignalBlocker block(this);
  if (freeText_) {
    setCurrentIndex(-1);
    setEditText(value);
    if (lineEdit()) lineEdit()->setCursorPosition(0);
  } else {
    rebuildListIfStale();
    int found = -1;
    for (int r = 0; r < list_->rowCount() && found < 0; ++r) {
      if (list_->item(r, 0)->data(Qt::UserRole).toString() == value) found = r;
    }
    setCurrentIndex(found);
    setPlaceholderText(found < 0 ? value : QString());
  }
  showing_ = false;
}

void DbLookupCombo::writeField() {
  if (freeText_) {
    link_.field()->setAsString(currentText());
    return;
  }
  const int r = currentIndex();
  link_.field()->setAsString(r >= 0 ? list_->item(r, 0)->data(Qt::UserRole).toString()
                                    : QString());
}

void DbLookupCombo::showPopup() {
  rebuildListIfStale();
  if (freeText_) {
    // Point the list at the entry that matches the text, if any.
    for (int r = 0; r < list_->rowCount(); ++r) {
      if (list_->item(r, 0)->text().compare(currentText(), Qt::CaseInsensitive) == 0) {
        view()->setCurrentIndex(list_->index(r, 0));
        break;
      }
    }
  }
  if (auto* tree = qobject_cast<QTreeView*>(view())) {
    // Wide enough for every column's text, and never narrower than the box.
    const QFontMetrics metrics(tree->font());
    int width = 0;
    for (int c = 0; c < list_->columnCount(); ++c) {
      int column = 0;
      for (int r = 0; r < list_->rowCount(); ++r) {
        column = std::max(column, metrics.horizontalAdvance(list_->item(r, c)->text()));
      }
      tree->setColumnWidth(c, column + 16);
      width += column + 16;
    }
    tree->setMinimumWidth(std::max(this->width(), width + tree->verticalScrollBar()->sizeHint().width()));
  }
  QComboBox::showPopup();
}

void DbLookupCombo::hidePopup() {
  QComboBox::hidePopup();
  // The box passes here also when it is hidden with its window: no list closed up then.
  if (!isVisible()) return;
  // Qt applies a chosen entry only after the list has closed: report the close-up then
  // (onChosen does it at once; a list closed without a choice reports from the queue).
  closeUpPending_ = true;
  QMetaObject::invokeMethod(this, &DbLookupCombo::emitCloseUp, Qt::QueuedConnection);
}

void DbLookupCombo::emitCloseUp() {
  if (!closeUpPending_) return;
  closeUpPending_ = false;
  emit closedUp();
}

void DbLookupCombo::onChosen(int index) {
  if (freeText_ && !closeUpPending_) {
    // Not a choice from the list: the box's own match of the text on Enter or on
    // leaving, which finds an entry in any letter case and would put the entry's
    // spelling in place of the typed one. The typed text stays, and no list closed.
    QSignalBlocker block(this);
    setCurrentIndex(-1);
    setEditText(textBeforeMatch_);
    return;
  }
  if (index >= 0 && !showing_) {
    const QString text = list_->item(index, 0)->text();
    if (link_.isEditing() || link_.beginChange()) {
      if (freeText_) {
        setEditText(text);
      } else {
        setCurrentIndex(index);
      }
      link_.markModified();
    } else {
      link_.reset();
    }
  }
  emitCloseUp();
}

void DbLookupCombo::confirmText() {
  // The text as the bound field will keep it: trailing blanks (and blanks alone) make
  // no new entry.
  const auto f = link_.field();
  const QString text = f ? f->storedForm(currentText()) : currentText();
  if (!freeText_ || text.isEmpty() || text == lastReported_ || isListed(text)) return;
  lastReported_ = text;
  emit newLookupText(text);
}

void DbLookupCombo::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    textBeforeMatch_ = currentText();
    if (!runGuarded([this] { confirmText(); })) return;
    // The new-text handler sent the focus elsewhere: the Enter has done its work and
    // must not move the focus on from there.
    if (movedFocusAway()) {
      event->accept();
      return;
    }
  }
  if (runKeyHandler(keyHandler_, event)) return;
  if (event->key() == Qt::Key_Escape && link_.isModified()) {
    link_.reset();
    event->accept();
    return;
  }
  const bool choosing = !freeText_ && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                                       event->key() == Qt::Key_Home || event->key() == Qt::Key_End ||
                                       event->key() == Qt::Key_PageUp ||
                                       event->key() == Qt::Key_PageDown || isEditingKey(event));
  if ((choosing || (freeText_ && isEditingKey(event))) && !link_.isEditing() &&
      !tryBeginChange(link_)) {
    event->accept();
    return;
  }
  if (choosing) {
    // Keyboard choice in a closed list-only box: Qt changes the entry without activated().
    const int before = currentIndex();
    QComboBox::keyPressEvent(event);
    if (currentIndex() != before) link_.markModified();
    return;
  }
  QComboBox::keyPressEvent(event);
}

bool DbLookupCombo::movedFocusAway() const {
  // The window's focus child, which stays set while a dialog over it is active.
  const QWidget* focused = window()->focusWidget();
  return focused && focused != this && !isAncestorOf(focused);
}

void DbLookupCombo::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  if (!focus_.entering(event)) return;
  runGuarded([this] { rebuildListIfStale(); });  // completion offers the list as it is now
  // No auto-select: the caret goes to the end of the text, nothing selected.
  if (lineEdit()) lineEdit()->deselect();
  emit entered();
}

void DbLookupCombo::focusOutEvent(QFocusEvent* event) {
  textBeforeMatch_ = currentText();
  QComboBox::focusOutEvent(event);
  if (!focus_.leaving(event)) return;
  if (!runGuarded([this] { confirmText(); })) return;
  if (runGuarded([this] { link_.updateData(); })) emit exited();
}

// ---------------------------------------------------------------- fixed list

DbListCombo::DbListCombo(QWidget* parent) : QComboBox(parent), link_(this) {
  link_.onShowField = [this] {
    const auto f = link_.field();
    QSignalBlocker block(this);
    setCurrentIndex(f ? findText(f->asString()) : -1);
  };
  link_.onWriteField = [this] { link_.field()->setAsString(currentText()); };
  guardedConnect(this, &QComboBox::activated, this, &DbListCombo::onChosen);
}

void DbListCombo::bind(data::DataSource* source, const QString& fieldName) {
  link_.setFieldName(fieldName);
  link_.setDataSource(source);
}

void DbListCombo::setItems(const QStringList& items) {
  QSignalBlocker block(this);
  clear();
  addItems(items);
  link_.reset();
}

void DbListCombo::onChosen(int index) {
  const QString chosen = itemText(index);
  if (!link_.beginChange()) return link_.reset();
  // beginChange may have re-read the row: choose again over what it shows.
  QSignalBlocker block(this);
  setCurrentIndex(findText(chosen));
  link_.markModified();
  link_.updateData();
  link_.dataSource()->dataSet()->post();
}

void DbListCombo::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  if (focus_.entering(event)) emit entered();
}

void DbListCombo::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  if (!focus_.leaving(event)) return;
  if (runGuarded([this] { link_.updateData(); })) emit exited();
}

}  // namespace velmor
