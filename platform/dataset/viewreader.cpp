// Reading a view through a second engine cursor.
#include "dataset/viewreader.h"

#include "dataset/fieldtext.h"
#include "dataset/viewreaderimpl.h"

namespace velmor::data {

ViewReader::ViewReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ViewReader::~ViewReader() = default;

// Every move goes through moving(), which clears the fault a previous read() left and yields null
// once the component has closed and dropped the shared cursor, so a move then returns false
// without reaching the engine.
bool ViewReader::first() { return impl_->moving() && impl_->cursor()->first(); }
bool ViewReader::last() { return impl_->moving() && impl_->cursor()->last(); }
bool ViewReader::next() { return impl_->moving() && impl_->cursor()->next(); }
bool ViewReader::prior() { return impl_->moving() && impl_->cursor()->prior(); }
bool ViewReader::moveTo(table::RowId row) { return impl_->moving() && impl_->cursor()->moveTo(row); }

std::optional<table::RowId> ViewReader::current() const {
  if (!impl_->cursor()) return std::nullopt;
  return impl_->cursor()->current();
}

// The current row is always the first entry, so a count of 1 returns just that row without moving.
// Example: a count of 3 forward from row A, with B and C after it, gives A, B, C and leaves the
// reader on C.
std::vector<table::RowId> ViewReader::readAhead(int count, bool forward) {
  std::vector<table::RowId> rows;
  table::Cursor* c = impl_->moving();
  if (!c || count <= 0 || !c->current()) return rows;
  rows.push_back(*c->current());
  // A step that lands on no row adds nothing, and the loop keeps stepping until it has `count`
  // rows or a step fails.
  while (static_cast<int>(rows.size()) < count && (forward ? c->next() : c->prior()))
    if (c->current()) rows.push_back(*c->current());
  // A failed step may leave the engine cursor off its last row; return it there.
  if (c->current() != rows.back()) c->moveTo(rows.back());
  return rows;
}

int ViewReader::fieldIndex(const QString& name) const {
  if (!impl_->cursor()) return -1;
  return impl_->cursor()->table().fieldIndex(name.toStdString());
}

table::Value ViewReader::value(int fieldIndex) const {
  table::Cursor* c = impl_->cursor();
  // A closed reader, a reader on no row, or an index past the record gives a null Value rather
  // than an error.
  if (!c || !c->current() || fieldIndex < 0) return {};
  const table::Record& record = c->record();
  return static_cast<size_t>(fieldIndex) < record.size() ? record[fieldIndex] : table::Value();
}

QString ViewReader::text(int fieldIndex) const {
  table::Cursor* c = impl_->cursor();
  // The index is checked against the table's field definitions because displayText needs the
  // definition; value() then supplies a null when the reader stands on no row.
  if (!c || fieldIndex < 0 || static_cast<size_t>(fieldIndex) >= c->table().fields().size()) return {};
  return displayText(c->table().fields()[fieldIndex], value(fieldIndex));
}

std::optional<table::Record> ViewReader::read(table::RowId row) {
  table::Cursor* c = impl_->cursor();
  if (!c) return std::nullopt;
  auto record = c->table().read(row);
  // The cursor is not moved, and the fault recorded here stays until the next call that goes
  // through moving().
  if (!record) {
    // A row deleted meanwhile is simply gone; any other refusal is a fault to report.
    if (record.status().code() != table::Code::NotFound) impl_->readFault = record.status();
    return std::nullopt;
  }
  return std::move(record.value());
}

table::Status ViewReader::status() const {
  // A fault from read() outranks the cursor's own status until a move, readAhead or count clears
  // it.
  if (!impl_->readFault.isOk()) return impl_->readFault;
  table::Cursor* c = impl_->cursor();
  return c ? c->status() : table::Status();
}

int ViewReader::count() {
  table::Cursor* c = impl_->moving();
  return c ? static_cast<int>(c->count()) : 0;
}

}  // namespace velmor::data
