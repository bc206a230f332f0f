#pragma once
// The inside of a table component, shared by the component and its data sources (the
// master side of links). Internal to the data-set layer.
//
// Position. The component stands on `current` (a stored row) or on nothing (an empty
// view). Normally the engine cursor stands there too. A row just posted that no longer
// matches the filter or the link stays current until the next move or refresh, as the
// windows expect (a status changed to "Completed" in the open-calls view is still the
// row that the next line of code stamps and posts); it is then `offView` and the engine
// cursor is not on it, so moves from it walk the index from that row.
#include <QStringList>
#include <algorithm>

#include "core/errors.h"
#include "dataset/connection.h"
#include "dataset/datasource.h"
#include "dataset/fieldtext.h"
#include "dataset/settings.h"
#include "dataset/tablecomponent.h"
#include "dataset/viewreaderimpl.h"

namespace velmor::data {

using table::Record;
using table::RowId;
using table::Value;

struct TableComponent::Impl {
  explicit Impl(TableComponent& owner) : self(owner) {}

  TableComponent& self;
  std::vector<table::FieldDef> expected;
  std::unique_ptr<table::Table> handle;
  std::unique_ptr<table::Cursor> cursor;  // over *handle; destroyed before it
  Record buffer;                          // the current row: as read, or pending
  std::optional<RowId> current;           // the stored row stood on (none in Insert)
  bool offView = false;
  std::optional<RowId> locked;            // the row edit() locked
  std::optional<RowId> beforeInsert;      // where cancel() of an insert returns
  bool beforeInsertOffView = false;
  bool inNewRecordEvent = false;
  bool destroying = false;
  std::optional<std::vector<Record>> heldAppends;  // while a batch of appends is open
  std::optional<RowId> lastBatchRow;               // the last row a batch wrote
  std::function<void(TableComponent&)> onNewRecord;
  std::function<void(TableComponent&)> onBeforePost;
  std::vector<DataSource*> sources;
  DataSource* master = nullptr;
  QStringList masterFields;
  std::vector<Value> rangeKey;  // the link's key as last applied
  bool rangeApplied = false;
  table::DateOrder filterOrder = table::DateOrder::MonthFirst;
  std::vector<std::weak_ptr<ReaderCursor>> readers;

  // ---------------------------------------------------------------- errors

  std::string prefixed(const std::string& text) const { return self.name_.toStdString() + ": " + text; }

  template <typename E>
  [[noreturn]] void fail(const std::string& text) const {
    throw E(prefixed(text));
  }

  [[noreturn]] void failStatus(const table::Status& status) const {
    switch (status.code()) {
      case table::Code::Locked:
        fail<RecordLockedError>("Record locked by another user");
      case table::Code::Busy:
        fail<TableBusyError>(status.message());
      case table::Code::Damaged:
        fail<DamagedFileError>(status.message());
      default:
        fail<DatabaseError>(status.message());
    }
  }

  // A walk of the engine cursor that stopped at a row it cannot read is reported as the
  // error it is, not shown as the end of the view.
  void reportCursorFault() const {
    if (cursor && !cursor->status().isOk()) failStatus(cursor->status());
  }

  void requireActive() const {
    if (self.state_ == State::Inactive) fail<TableClosedError>("Cannot perform this operation on a closed dataset");
  }

  bool pending() const { return self.state_ == State::Edit || self.state_ == State::Insert; }

  // ---------------------------------------------------------------- notifications

  template <typename F>
  void eachSource(F f) {
    if (destroying || heldAppends) return;
    const std::vector<DataSource*> copy = sources;
    for (DataSource* source : copy) f(*source);
  }
  void notifyState() { eachSource([](DataSource& s) { s.notifyStateChanged(); }); }
  void notifyData() { eachSource([](DataSource& s) { s.notifyDataSetChanged(); }); }
  void notifyMoved() { eachSource([](DataSource& s) { s.notifyRowMoved(); }); }

  // ---------------------------------------------------------------- position

  Record emptyRecord() const { return Record(handle ? handle->fields().size() : 0); }

  // Takes the engine cursor's row as the current one.
  void loadFromCursor() {
    current = cursor->current();
    offView = false;
    buffer = current ? cursor->record() : emptyRecord();
  }

  bool rowExists(RowId row) { return handle->read(row).isOk(); }

  // Stands on `row`: in the view through the engine cursor, otherwise as a row outside
  // the view. A row that has gone leaves the cursor's own re-read to choose.
  void standOn(RowId row) {
    if (cursor->moveTo(row)) {
      loadFromCursor();
      return;
    }
    auto record = handle->read(row);
    if (!record) {
      cursor->refresh();
      loadFromCursor();
      return;
    }
    current = row;
    offView = true;
    buffer = std::move(record.value());
  }

  // True when `row` belongs to the view: inside the link's range and matching the
  // filter. Checked here rather than by the engine cursor's moveTo(), which re-syncs
  // the table for every row it is asked about.
  bool inView(RowId row) {
    const int index = cursor->index();
    if (rangeApplied && index >= 0 && !rangeKey.empty() && handle->compareKey(index, row, rangeKey) != 0)
      return false;
    const table::Filter* filter = cursor->filter();
    if (!filter) return true;
    auto record = handle->read(row);
    return record.isOk() && filter->matches(record.value());
  }

  // From a row outside the view, the engine cursor goes to the nearest row of the
  // view after (or before) it in the active index's order.
  bool stepFromOffView(bool forward) {
    handle->sync();
    const int index = cursor->index();
    auto step = [&](RowId from) { return forward ? handle->next(index, from) : handle->prior(index, from); };
    for (std::optional<RowId> row = step(*current); row; row = step(*row))
      if (inView(*row)) return cursor->moveTo(*row);
    return false;
  }

  // Puts the engine cursor back on the current row after a move that found nothing.
  void keepCursorOnCurrent() {
    if (current && !offView && cursor->current() != current) cursor->moveTo(*current);
  }

  void moveFirst() {
    const bool found = cursor->first();
    loadFromCursor();
    self.bof_ = true;
    self.eof_ = !found;
  }

  void moveLast() {
    const bool found = cursor->last();
    loadFromCursor();
    self.eof_ = true;
    self.bof_ = !found;
  }

  void step(bool forward) {
    if (!current) {  // an empty view: look again, other workstations may have added rows
      moveFirst();
      return;
    }
    bool moved;
    if (offView && !rowExists(*current)) {
      cursor->refresh();
      moved = cursor->current().has_value();
    } else {
      moved = offView ? stepFromOffView(forward) : (forward ? cursor->next() : cursor->prior());
    }
    if (moved) {
      loadFromCursor();
      self.bof_ = self.eof_ = false;
    } else {
      keepCursorOnCurrent();
      (forward ? self.eof_ : self.bof_) = true;
    }
  }

  void setEmptyFlags() {
    if (!current) self.bof_ = self.eof_ = true;
  }

  // ---------------------------------------------------------------- pending row

  void settle() {
    if (!pending()) return;
    self.updateRecord();
    if (!pending()) return;  // an update-data handler settled it already
    if (self.modified_)
      self.post();
    else
      self.cancel();
  }

  void releaseLock() {
    if (locked && handle && handle->holdsRowLock(*locked)) handle->unlockRow(*locked);
    locked.reset();
  }

  // ---------------------------------------------------------------- filter and link

  std::optional<table::Filter> compileFilter(const QString& expression) {
    if (expression.trimmed().isEmpty()) return std::nullopt;
    const table::DateOrder order = ClientSettings::instance().dateOrder();
    auto filter = table::Filter::compile(expression.toStdString(), handle->fields(), order);
    if (!filter) fail<FilterError>(filter.status().message());
    filterOrder = order;
    return std::move(filter.value());
  }

  std::vector<Value> masterKey() const {
    std::vector<Value> key;
    if (!master) return key;
    TableComponent* m = master->dataSet();
    for (const QString& name : masterFields) {
      if (m && m->isActive())
        key.push_back(m->fieldByName(name).value());
      else
        key.emplace_back();
    }
    return key;
  }

  void applyRange() {
    rangeKey = masterKey();
    rangeApplied = master != nullptr;
    cursor->setRange(rangeKey);
  }

  // The master's current row may have changed: follow it. Without `force`, nothing
  // happens while the master's key values stay the same.
  void followMaster(bool force) {
    if (!self.isActive()) return;
    if (!force && rangeApplied && masterKey() == rangeKey) return;
    settle();
    applyRange();
    moveFirst();
    notifyData();
  }

  bool isMasterField(const QString& name) const { return masterFields.contains(name, Qt::CaseInsensitive); }

  // ---------------------------------------------------------------- seeks

  Value keyValue(const table::FieldDef& def, const QVariant& v) const {
    if (!v.isValid() || v.isNull()) return {};
    switch (def.type) {
      case table::FieldType::Character:
      case table::FieldType::Memo:
        return Value(v.toString().toStdString());
      case table::FieldType::Integer:
      case table::FieldType::AutoInc: {
        bool ok = false;
        const int n = v.toInt(&ok);
        if (!ok) fail<DatabaseError>("'" + v.toString().toStdString() + "' is not a valid integer value");
        return Value(static_cast<int32_t>(n));
      }
      case table::FieldType::Logical:
        return Value(v.toBool());
      case table::FieldType::Date:
        if (v.typeId() == QMetaType::QDate) return Value(fromQDate(v.toDate()));
        return valueFromText(def, v.toString());
      case table::FieldType::Time:
        if (v.typeId() == QMetaType::QTime) return Value(fromQTime(v.toTime()));
        return valueFromText(def, v.toString());
    }
    return {};
  }

  std::vector<Value> seekKey(int index, const QVariantList& keys) const {
    const table::IndexDef& def = handle->indexes()[index];
    if (static_cast<size_t>(keys.size()) > def.fields.size())
      fail<DatabaseError>("Too many key values for index " + def.name);
    std::vector<Value> key;
    for (qsizetype i = 0; i < keys.size(); ++i) {
      const int field = handle->fieldIndex(def.fields[i]);
      key.push_back(keyValue(handle->fields()[field], keys[i]));
    }
    return key;
  }

  // ---------------------------------------------------------------- fields

  const table::FieldDef& fieldDef(int index) const {
    requireActive();
    return handle->fields().at(index);
  }

  Value fieldValue(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= buffer.size()) return {};
    return buffer[index];
  }

  void assign(int index, Value value) {
    const table::FieldDef& def = fieldDef(index);
    if (!pending()) fail<DatabaseError>("Dataset not in edit or insert mode");
    if (def.type == table::FieldType::AutoInc) fail<DatabaseError>("Field '" + def.name + "' cannot be modified");
    if (!fitsType(def.type, value))
      fail<DatabaseError>("Type mismatch for field '" + def.name + "'");
    if (def.type == table::FieldType::Character && !value.isNull())
      value = Value(cutToWidth(def, value.text()));
    buffer[index] = std::move(value);
    if (!inNewRecordEvent) self.modified_ = true;
    const QString name = QString::fromStdString(def.name);
    eachSource([&](DataSource& s) { s.notifyFieldChanged(name); });
  }

  // ---------------------------------------------------------------- closing

  void dropReaders() {
    for (auto& weak : readers)
      if (auto reader = weak.lock()) reader->cursor.reset();
    readers.clear();
  }
};

}  // namespace velmor::data
