#pragma once
// What a view reader shares with the component that made it. Internal to the data-set
// layer: the component drops the reader's engine cursor before it closes its file
// handle, so a reader outliving the open reads nothing instead of a closed table.
#include <memory>

#include "dataset/viewreader.h"
#include "table/table.h"

namespace velmor::data {

struct ReaderCursor {
  std::unique_ptr<table::Cursor> cursor;  // null once the component has closed
};

struct ViewReader::Impl {
  std::shared_ptr<ReaderCursor> shared;
  table::Status readFault;  // why the last read() found no row, until the next move
  table::Cursor* cursor() const { return shared->cursor.get(); }
  table::Cursor* moving() {
    readFault = {};
    return cursor();
  }
};

}  // namespace velmor::data
