#pragma once
// Reads the rows of a table component's view through a second engine cursor, without
// moving, settling or re-reading the component: what a grid needs to show one screen
// of a view around the current row without reading every row of it first. Get one
// with TableComponent::createViewReader().
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "table/table.h"

namespace velmor::data {

class TableComponent;

class ViewReader {
 public:
  ~ViewReader();
  ViewReader(const ViewReader&) = delete;
  ViewReader& operator=(const ViewReader&) = delete;

  // Moves of the reader's own cursor; false when there is no such row (or the
  // component has closed).
  bool first();
  bool last();
  bool next();
  bool prior();
  bool moveTo(table::RowId row);  // false when gone or not in the view
  std::optional<table::RowId> current() const;

  // Up to `count` row ids from the current row on (the current one first), moving
  // forward (`forward`) or backward; the reader ends on the last one returned.
  std::vector<table::RowId> readAhead(int count, bool forward = true);

  // The current row's values. fieldIndex() matches without regard to case; -1 when
  // there is no such field.
  int fieldIndex(const QString& name) const;
  table::Value value(int fieldIndex) const;
  // As Field::asString shows it (dates in the program's short date format).
  QString text(int fieldIndex) const;
  // The values of a row by id, without moving; nullopt when the row is gone.
  std::optional<table::Record> read(table::RowId row);

  // Rows in the view (counts them under the filter and link).
  int count();

  // Ok, or why the last move, readAhead or count stopped short: a row that cannot be
  // read (Damaged, naming the file and the row), where the view does not end. After a
  // read() that found no row: why, unless the row was simply gone.
  table::Status status() const;

 private:
  friend class TableComponent;
  struct Impl;
  explicit ViewReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmor::data
