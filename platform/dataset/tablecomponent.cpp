// The table component: states, the pending row, moves, filters, links and events over
// one engine cursor (the working parts are in tablecomponentimpl.h).
#include "dataset/tablecomponent.h"

#include <exception>

#include "dataset/tablecomponentimpl.h"
#include "dataset/viewreader.h"

namespace velmor::data {

// ==================================================================== TableComponent

TableComponent::TableComponent(Connection& connection, const QString& name, QObject* parent)
    : QObject(parent), connection_(connection), name_(name), impl_(std::make_unique<Impl>(*this)) {
  setObjectName(name);
}

TableComponent::~TableComponent() {
  // Set before close(): setMasterLink() below then only unregisters from the master and does not
  // re-read or move.
  impl_->destroying = true;
  close();
  setMasterLink(nullptr, {});
  // Data sources still attached are left with no data set, so none of them reaches this component
  // after it is gone.
  for (DataSource* source : impl_->sources) source->dataSet_ = nullptr;
}

void TableComponent::setTableName(const QString& file) {
  if (isActive()) impl_->fail<DatabaseError>("Cannot change the table name of an open dataset");
  tableName_ = file;
}

void TableComponent::setFieldDefs(std::vector<table::FieldDef> fields) {
  if (isActive()) impl_->fail<DatabaseError>("Cannot change the field list of an open dataset");
  impl_->expected = std::move(fields);
}

void TableComponent::setIndexName(const QString& tag) {
  if (!isActive()) {
    indexName_ = tag;
    return;
  }
  // The pending row is settled under the old order, before the cursor changes index.
  impl_->settle();
  // On an unknown tag fail() raises before indexName_ changes, so the old tag stays recorded.
  const table::Status status = impl_->cursor->setIndex(tag.toStdString());
  if (!status) impl_->fail<DatabaseError>("Index '" + tag.toStdString() + "' not found");
  indexName_ = tag;
  // The master range is a key of the active index's leading fields, so it is applied again for the
  // new index.
  if (impl_->master) impl_->applyRange();
  // Stays on the current row when it is in the view and the cursor finds it; a row outside the
  // view (left there by a post) or one not found sends the component to the first row.
  if (impl_->current && !impl_->offView && impl_->cursor->moveTo(*impl_->current))
    impl_->loadFromCursor();
  else
    impl_->moveFirst();
  impl_->notifyData();
}

void TableComponent::setFilter(const QString& expression) {
  if (!isActive()) {
    filter_ = expression;
    return;
  }
  impl_->settle();
  // compileFilter() raises on a bad expression before the cursor or filter_ change, so the old
  // filter stays in force.
  impl_->cursor->setFilter(impl_->compileFilter(expression));
  filter_ = expression;
  impl_->moveFirst();
  impl_->notifyData();
  // An unreadable row is reported only after listeners have heard of the new view.
  impl_->reportCursorFault();
}

void TableComponent::setMasterLink(DataSource* master, const QString& masterFields) {
  // Unregisters from the old master first, so the old master no longer drives this component;
  // linking the same master again removes it and pushes it back, leaving one entry.
  if (impl_->master) {
    auto& details = impl_->master->details_;
    details.erase(std::remove(details.begin(), details.end(), this), details.end());
  }
  impl_->master = master;
  // "ID; Code ;" gives ["ID", "Code"]: empty parts are skipped, then each name is trimmed.
  impl_->masterFields = masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (QString& f : impl_->masterFields) f = f.trimmed();
  if (master) master->details_.push_back(this);
  // While closed only the link is recorded; open() applies the range.
  if (!isActive() || impl_->destroying) return;
  if (master) {
    impl_->followMaster(true);
  } else {
    // Removing the link clears the range, so the component shows the whole filtered view from its
    // first row.
    impl_->settle();
    impl_->rangeApplied = false;
    impl_->rangeKey.clear();
    impl_->cursor->setRange({});
    impl_->moveFirst();
    impl_->notifyData();
  }
}

void TableComponent::setOnNewRecord(std::function<void(TableComponent&)> handler) {
  impl_->onNewRecord = std::move(handler);
}

void TableComponent::setOnBeforePost(std::function<void(TableComponent&)> handler) {
  impl_->onBeforePost = std::move(handler);
}

void TableComponent::open() {
  if (isActive()) return;
  QString path;
  // A path that does not resolve raises TableOpenError; it goes on through fail() like the other
  // open errors.
  try {
    path = connection_.tablePath(tableName_);
  } catch (const TableOpenError& e) {
    impl_->fail<TableOpenError>(e.text());
  }
  auto opened = table::Table::open(path.toStdString(), impl_->expected);
  if (!opened) impl_->fail<TableOpenError>(opened.status().message());
  impl_->handle = std::move(opened.value());
  impl_->cursor = std::make_unique<table::Cursor>(*impl_->handle);
  // Index or filter failing after the file opened: the cursor, built over the handle, is released
  // before the handle, and state_ is still Inactive, so the component stays closed.
  try {
    if (!indexName_.isEmpty() && !impl_->cursor->setIndex(indexName_.toStdString()))
      impl_->fail<TableOpenError>("Index '" + indexName_.toStdString() + "' not found");
    impl_->cursor->setFilter(impl_->compileFilter(filter_));
  } catch (...) {
    impl_->cursor.reset();
    impl_->handle.reset();
    throw;
  }
  // Browse is entered only after index and filter have succeeded.
  state_ = State::Browse;
  modified_ = false;
  // The range is applied before moving, so the first row is the first row of the linked range.
  if (impl_->master) impl_->applyRange();
  impl_->moveFirst();
  impl_->notifyState();
  impl_->notifyData();
  // A row that cannot be read is reported by the move, count or refresh that meets it
  // next: the open itself succeeded.
}

void TableComponent::close() {
  if (!isActive()) return;
  impl_->heldAppends.reset();  // rows not yet written are abandoned like a pending row
  impl_->releaseLock();
  impl_->dropReaders();
  // The cursor refers to the handle, so it goes first.
  impl_->cursor.reset();
  impl_->handle.reset();
  state_ = State::Inactive;
  modified_ = false;
  impl_->current.reset();
  impl_->offView = false;
  impl_->beforeInsert.reset();
  impl_->buffer.clear();
  impl_->rangeApplied = false;
  // A closed component reports both bof and eof, as an empty view does.
  bof_ = eof_ = true;
  impl_->notifyState();
  impl_->notifyData();
}

bool TableComponent::isEmpty() {
  impl_->requireActive();
  // insert() resets current, so in Insert the row stood on before the insert tells whether the
  // view has rows.
  if (state_ == State::Insert) return !impl_->beforeInsert;
  return !impl_->current;
}

int TableComponent::recordCount() {
  impl_->requireActive();
  const int count = static_cast<int>(impl_->cursor->count());
  impl_->reportCursorFault();
  return count;
}

int TableComponent::fieldCount() const {
  // Reads the handle only, so it also works while closed and gives 0 then.
  return impl_->handle ? static_cast<int>(impl_->handle->fields().size()) : 0;
}

Field TableComponent::field(int index) {
  impl_->requireActive();
  // Valid indexes run from 0 to fieldCount() - 1: with 5 fields, 5 raises.
  if (index < 0 || index >= fieldCount()) impl_->fail<DatabaseError>("Field index out of range");
  return Field(*this, index);
}

std::optional<Field> TableComponent::findField(const QString& name) {
  impl_->requireActive();
  const int index = impl_->handle->fieldIndex(name.toStdString());
  // An unknown name gives nullopt rather than an error; fieldByName() turns it into one.
  if (index < 0) return std::nullopt;
  return Field(*this, index);
}

Field TableComponent::fieldByName(const QString& name) {
  auto found = findField(name);
  if (!found) impl_->fail<DatabaseError>("Field '" + name.toStdString() + "' not found");
  return *found;
}

// Each move follows this order: settle the pending row, move the cursor, notify, then report a
// cursor fault, so listeners have heard of the move before an unreadable row raises.
void TableComponent::first() {
  impl_->requireActive();
  impl_->settle();
  impl_->moveFirst();
  impl_->notifyMoved();
  impl_->reportCursorFault();
}

void TableComponent::last() {
  impl_->requireActive();
  impl_->settle();
  impl_->moveLast();
  impl_->notifyMoved();
  impl_->reportCursorFault();
}

void TableComponent::next() {
  impl_->requireActive();
  impl_->settle();
  impl_->step(true);
  impl_->notifyMoved();
  impl_->reportCursorFault();
}

void TableComponent::prior() {
  impl_->requireActive();
  impl_->settle();
  impl_->step(false);
  impl_->notifyMoved();
  impl_->reportCursorFault();
}

bool TableComponent::moveToRow(table::RowId row) {
  impl_->requireActive();
  impl_->settle();
  if (!impl_->cursor->moveTo(row)) {
    impl_->reportCursorFault();
    // On failure the engine cursor is put back on the component's current row, so later moves
    // start from the row still shown.
    impl_->keepCursorOnCurrent();
    return false;
  }
  impl_->loadFromCursor();
  bof_ = eof_ = false;
  impl_->notifyMoved();
  return true;
}

std::optional<table::RowId> TableComponent::currentRowId() const {
  // insert() has reset current, but a row in Insert has no id, so nullopt is given explicitly.
  if (state_ == State::Insert) return std::nullopt;
  return impl_->current;
}

bool TableComponent::seek(const QVariantList& keys) {
  impl_->requireActive();
  const int index = impl_->cursor->index();
  // Checked before settling, so a seek without an index leaves a pending row untouched.
  if (index < 0) impl_->fail<DatabaseError>("No index is active for a seek");
  impl_->settle();
  if (!impl_->cursor->seek(impl_->seekKey(index, keys))) {
    impl_->reportCursorFault();
    impl_->keepCursorOnCurrent();
    return false;
  }
  impl_->loadFromCursor();
  bof_ = eof_ = false;
  impl_->notifyMoved();
  return true;
}

void TableComponent::insert() {
  impl_->requireActive();
  impl_->settle();
  // Where insert found the component, so cancel() can go back there.
  impl_->beforeInsert = impl_->current;
  impl_->beforeInsertOffView = impl_->offView;
  impl_->current.reset();
  impl_->buffer = impl_->emptyRecord();
  state_ = State::Insert;
  modified_ = false;
  impl_->notifyState();
  impl_->inNewRecordEvent = true;
  try {
    if (impl_->onNewRecord) impl_->onNewRecord(*this);
  } catch (...) {
    impl_->inNewRecordEvent = false;
    cancel();
    throw;
  }
  impl_->inNewRecordEvent = false;
  // Cleared after the event, so its assignments never count as modifications.
  modified_ = false;
  impl_->notifyData();
}

void TableComponent::append() { insert(); }

void TableComponent::edit() {
  impl_->requireActive();
  if (impl_->pending()) return;
  if (!impl_->current) {
    insert();
    return;
  }
  const RowId row = *impl_->current;
  // Locks first, then syncs and reads: the values edited are the stored ones under the lock, not
  // the older buffer.
  const table::Status locked = impl_->handle->lockRow(row);
  if (!locked) impl_->failStatus(locked);
  impl_->handle->sync();  // the row as stored now, whoever wrote it
  auto record = impl_->handle->read(row);
  if (!record) {
    // A failed read releases the lock before raising, so no row stays locked by a failed edit;
    // NotFound means the row was removed since the cursor saw it.
    impl_->handle->unlockRow(row);
    if (record.status().code() == table::Code::NotFound)
      impl_->fail<DatabaseError>("Record has been deleted by another user");
    impl_->failStatus(record.status());
  }
  // Recorded so that post(), cancel() and close() release this lock through releaseLock().
  impl_->locked = row;
  // Data listeners are told only when the re-read values differ from what they show.
  const bool changed = record.value() != impl_->buffer;
  impl_->buffer = std::move(record.value());
  state_ = State::Edit;
  modified_ = false;
  impl_->notifyState();
  if (changed) impl_->notifyData();
}

void TableComponent::post() {
  impl_->requireActive();
  if (!impl_->pending()) impl_->fail<DatabaseError>("Dataset not in edit or insert mode");
  updateRecord();
  if (impl_->onBeforePost) impl_->onBeforePost(*this);
  // Checked again because the before-post event gets the component and may have cancelled or
  // posted the row itself.
  if (!impl_->pending()) impl_->fail<DatabaseError>("Dataset not in edit or insert mode");
  // In a batch the inserted row joins the held rows unwritten, and cancel() returns to where
  // insert() found the component.
  if (state_ == State::Insert && impl_->heldAppends) {
    impl_->heldAppends->push_back(impl_->buffer);
    modified_ = false;
    cancel();
    return;
  }
  RowId row;
  if (state_ == State::Insert) {
    auto appended = impl_->handle->append(impl_->buffer);
    if (!appended) impl_->failStatus(appended.status());
    row = appended.value();
  } else {
    row = *impl_->current;
    const table::Status updated = impl_->handle->update(row, impl_->buffer);
    if (!updated) impl_->failStatus(updated);
    // The lock is released only after a successful update; a failed update raises and leaves the
    // row in Edit, still locked.
    impl_->releaseLock();
  }
  state_ = State::Browse;
  modified_ = false;
  impl_->beforeInsert.reset();
  // Stands on the posted row even when it no longer matches filter or link.
  impl_->standOn(row);
  bof_ = eof_ = false;
  impl_->setEmptyFlags();
  impl_->notifyState();
  impl_->notifyData();
}

void TableComponent::cancel() {
  impl_->requireActive();
  if (!impl_->pending()) return;
  const bool inserting = state_ == State::Insert;
  impl_->releaseLock();
  state_ = State::Browse;
  modified_ = false;
  // Insert returns to the row before the insert, Edit stays on the edited row; with neither, the
  // component goes to the first row.
  std::optional<RowId> back = inserting ? impl_->beforeInsert : impl_->current;
  impl_->beforeInsert.reset();
  if (back) {
    impl_->current = back;
    impl_->standOn(*back);
  } else {
    impl_->moveFirst();
  }
  impl_->setEmptyFlags();
  impl_->notifyState();
  impl_->notifyData();
}

void TableComponent::deleteRecord() {
  impl_->requireActive();
  if (state_ == State::Insert) {
    cancel();
    return;
  }
  if (!impl_->current) impl_->fail<EmptyDataSetError>("Cannot perform this operation on an empty dataset");
  const RowId row = *impl_->current;
  // A row outside the view has no place in the engine cursor: find where to go first.
  std::optional<RowId> after;
  // Tries the next row after the off-view row, then the prior one; the cursor's row is kept as the
  // place to go after removing.
  if (impl_->offView && (impl_->stepFromOffView(true) || impl_->stepFromOffView(false)))
    after = impl_->cursor->current();
  const table::Status removed = impl_->handle->remove(row);
  // A failed removal raises here, before the state or position change.
  if (!removed) impl_->failStatus(removed);
  impl_->releaseLock();
  const bool wasEditing = state_ == State::Edit;
  state_ = State::Browse;
  modified_ = false;
  if (impl_->offView) {
    if (after && impl_->cursor->moveTo(*after))
      impl_->loadFromCursor();
    else
      impl_->moveFirst();
  } else {
    // A row in the view is left by refreshing the engine cursor and loading the row it then stands
    // on.
    impl_->cursor->refresh();
    impl_->loadFromCursor();
  }
  bof_ = eof_ = false;
  impl_->setEmptyFlags();
  // The state is announced only when Edit was left; from Browse it has not changed.
  if (wasEditing) impl_->notifyState();
  impl_->notifyData();
}

void TableComponent::refresh() {
  impl_->requireActive();
  impl_->settle();
  const table::Status synced = impl_->handle->sync();
  if (!synced) impl_->failStatus(synced);
  // An off-view current row: moveTo() succeeds when it now matches the view; if it still exists,
  // the nearest row after it, then before it; a removed row sends the component to the first row.
  if (impl_->offView && impl_->current) {
    if (impl_->cursor->moveTo(*impl_->current) ||
        (impl_->rowExists(*impl_->current) &&
         (impl_->stepFromOffView(true) || impl_->stepFromOffView(false))))
      impl_->loadFromCursor();
    else
      impl_->moveFirst();
  } else {
    const table::Status refreshed = impl_->cursor->refresh();
    if (!refreshed) impl_->failStatus(refreshed);
    impl_->loadFromCursor();
  }
  // The flags are cleared only when a row remains.
  if (impl_->current) bof_ = eof_ = false;
  impl_->setEmptyFlags();
  impl_->notifyData();
  impl_->reportCursorFault();
}

void TableComponent::beginAppendBatch() {
  impl_->requireActive();
  impl_->settle();
  // emplace() on an already open batch replaces its held rows with an empty list.
  impl_->heldAppends.emplace();
  impl_->lastBatchRow.reset();
}

int TableComponent::heldAppends() const {
  return impl_->heldAppends ? static_cast<int>(impl_->heldAppends->size()) : 0;
}

void TableComponent::flushAppends() {
  impl_->requireActive();
  if (!impl_->heldAppends || impl_->heldAppends->empty()) return;
  std::vector<Record> rows;
  // The held list is emptied before writing, so on failure its rows are dropped and the batch
  // stays open but empty.
  rows.swap(*impl_->heldAppends);
  auto written = impl_->handle->appendBatch(rows);
  if (!written) impl_->failStatus(written.status());
  // The last row id written, where endAppendBatch() places the component.
  impl_->lastBatchRow = written->back();
}

void TableComponent::endAppendBatch() {
  if (!impl_->heldAppends) return;
  // The error is kept so that the batch is left and listeners are told before it goes on.
  std::exception_ptr failure;
  try {
    flushAppends();
  } catch (...) {
    failure = std::current_exception();
  }
  impl_->heldAppends.reset();
  if (isActive()) {
    // Set only by a successful flush in this batch (beginAppendBatch() resets it).
    if (impl_->lastBatchRow) {
      impl_->standOn(*impl_->lastBatchRow);
      bof_ = eof_ = false;
      impl_->setEmptyFlags();
    }
    impl_->notifyState();
    impl_->notifyData();
  }
  impl_->lastBatchRow.reset();
  if (failure) std::rethrow_exception(failure);
}

void TableComponent::storeFirstRow() {
  impl_->requireActive();
  impl_->settle();
  // appendIfEmpty() decides under the table's write lock, so concurrent callers store one row
  // between them.
  const auto stored = impl_->handle->appendIfEmpty(impl_->emptyRecord());
  if (!stored) impl_->failStatus(stored.status());
  // Syncs so this handle also sees a row another workstation stored.
  const table::Status synced = impl_->handle->sync();
  if (!synced) impl_->failStatus(synced);
  impl_->moveFirst();
  impl_->notifyData();
  impl_->reportCursorFault();
}

void TableComponent::settlePendingRow() {
  impl_->requireActive();
  impl_->settle();
}

void TableComponent::updateRecord() {
  if (!impl_->pending()) return;
  impl_->eachSource([](DataSource& s) { s.runUpdateData(); });
}

std::unique_ptr<ViewReader> TableComponent::createViewReader(const QString& indexTag) {
  impl_->requireActive();
  auto shared = std::make_shared<ReaderCursor>();
  shared->cursor = std::make_unique<table::Cursor>(*impl_->handle);
  table::Cursor& c = *shared->cursor;
  // "" takes the component's index, "-" becomes "" (stored order), any other text is a tag.
  const QString tag = indexTag.isEmpty() ? indexName_ : (indexTag == QLatin1String("-") ? QString() : indexTag);
  if (!c.setIndex(tag.toStdString())) impl_->fail<DatabaseError>("Index '" + tag.toStdString() + "' not found");
  // The expression is compiled again for this cursor; the reader takes the filter only when it
  // compiles.
  if (!filter_.trimmed().isEmpty()) {
    auto filter = table::Filter::compile(filter_.toStdString(), impl_->handle->fields(), impl_->filterOrder);
    if (filter) c.setFilter(std::move(filter.value()));
  }
  if (impl_->rangeApplied) c.setRange(impl_->rangeKey);
  c.first();
  // The shared cursor is kept in readers so that close() (through dropReaders()) can cut the
  // reader off.
  impl_->readers.push_back(shared);
  auto impl = std::make_unique<ViewReader::Impl>();
  impl->shared = std::move(shared);
  return std::unique_ptr<ViewReader>(new ViewReader(std::move(impl)));
}

void TableComponent::attachDataSource(DataSource* source) {
  // Registering a source twice keeps one entry.
  if (std::find(impl_->sources.begin(), impl_->sources.end(), source) == impl_->sources.end())
    impl_->sources.push_back(source);
}

void TableComponent::detachDataSource(DataSource* source) {
  auto& s = impl_->sources;
  s.erase(std::remove(s.begin(), s.end(), source), s.end());
}

// ==================================================================== Field

QString Field::name() const { return QString::fromStdString(table_->impl_->fieldDef(index_).name); }
table::FieldType Field::type() const { return table_->impl_->fieldDef(index_).type; }

// The width only for character fields; every other type gives 0.
int Field::size() const {
  const table::FieldDef& def = table_->impl_->fieldDef(index_);
  return def.type == table::FieldType::Character ? def.width : 0;
}

bool Field::holds(const QString& text) const { return holdsWhole(table_->impl_->fieldDef(index_), text); }
QString Field::storedForm(const QString& text) const { return readBackText(table_->impl_->fieldDef(index_), text); }

bool Field::isNull() const { return value().isNull(); }
table::Value Field::value() const { return table_->impl_->fieldValue(index_); }

QString Field::asString() const { return displayText(table_->impl_->fieldDef(index_), value()); }

int Field::asInteger() const {
  const table::FieldDef& def = table_->impl_->fieldDef(index_);
  const Value v = value();
  switch (def.type) {
    case table::FieldType::Integer:
    case table::FieldType::AutoInc:
      return v.integer();
    case table::FieldType::Character:
    // Text is trimmed first: " 42 " gives 42, a blank text gives 0, "12a" raises.
    case table::FieldType::Memo: {
      const QString text = QString::fromStdString(v.text()).trimmed();
      if (text.isEmpty()) return 0;
      bool ok = false;
      const int n = text.toInt(&ok);
      if (!ok) throw DatabaseError("'" + text.toStdString() + "' is not a valid integer value");
      return n;
    }
    default:
      table_->impl_->fail<DatabaseError>("Field '" + def.name + "' cannot be read as an integer");
  }
}

bool Field::asBoolean() const {
  const table::FieldDef& def = table_->impl_->fieldDef(index_);
  if (def.type != table::FieldType::Logical)
    table_->impl_->fail<DatabaseError>("Field '" + def.name + "' cannot be read as a boolean");
  return value().logical();
}

QDate Field::asDate() const {
  const table::FieldDef& def = table_->impl_->fieldDef(index_);
  if (def.type != table::FieldType::Date)
    table_->impl_->fail<DatabaseError>("Field '" + def.name + "' cannot be read as a date");
  // A Null value gives an invalid QDate.
  return isNull() ? QDate() : toQDate(value().date());
}

QTime Field::asTime() const {
  const table::FieldDef& def = table_->impl_->fieldDef(index_);
  if (def.type != table::FieldType::Time)
    table_->impl_->fail<DatabaseError>("Field '" + def.name + "' cannot be read as a time");
  return isNull() ? QTime() : toQTime(value().time());
}

void Field::setAsString(const QString& text) {
  table_->impl_->assign(index_, valueFromText(table_->impl_->fieldDef(index_), text));
}

void Field::setAsInteger(int number) {
  const table::FieldDef& def = table_->impl_->fieldDef(index_);
  // Character and memo fields get the decimal text ("42"); other types get a 32-bit integer value.
  if (def.type == table::FieldType::Character || def.type == table::FieldType::Memo)
    table_->impl_->assign(index_, Value(QString::number(number).toStdString()));
  else
    table_->impl_->assign(index_, Value(static_cast<int32_t>(number)));
}

void Field::setAsBoolean(bool flag) { table_->impl_->assign(index_, Value(flag)); }

void Field::setAsDate(const QDate& date) {
  // An invalid QDate stores Null.
  table_->impl_->assign(index_, date.isValid() ? Value(fromQDate(date)) : Value());
}

void Field::setAsTime(const QTime& time) {
  // An invalid QTime stores Null.
  table_->impl_->assign(index_, time.isValid() ? Value(fromQTime(time)) : Value());
}

void Field::setValue(const table::Value& value) { table_->impl_->assign(index_, value); }
void Field::clear() { table_->impl_->assign(index_, Value()); }

}  // namespace velmor::data
