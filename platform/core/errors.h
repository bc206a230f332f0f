#pragma once
// The errors that the data-set, table and window layers raise. Each carries the text
// the user sees in the default error box. Event handlers never let one escape into
// Qt's event loop: they run inside runGuarded() (guard.h).
#include <stdexcept>
#include <string>

namespace velmor {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text) : std::runtime_error(text) {}
  std::string text() const { return what(); }
};

// Any failure of the database client that has no more specific class.
class DatabaseError : public Error { using Error::Error; };
// An operation on a table component that is not open.
class TableClosedError : public DatabaseError { using DatabaseError::DatabaseError; };
// Delete (and the like) on a view with no rows.
class EmptyDataSetError : public DatabaseError { using DatabaseError::DatabaseError; };
// An edit of a row that another workstation holds locked.
class RecordLockedError : public DatabaseError { using DatabaseError::DatabaseError; };
// A table that cannot be opened: missing file, field list mismatch, alias not resolved.
class TableOpenError : public DatabaseError { using DatabaseError::DatabaseError; };
// A filter expression that does not parse or does not fit the table.
class FilterError : public DatabaseError { using DatabaseError::DatabaseError; };
// A file whose contents are not a valid table, memo or index file.
class DamagedFileError : public DatabaseError { using DatabaseError::DatabaseError; };
// A restructure refused because the table is open somewhere, missing or damaged.
class RestructureError : public DatabaseError { using DatabaseError::DatabaseError; };
// A table whose write lock stayed taken past the bounded wait.
class TableBusyError : public DatabaseError { using DatabaseError::DatabaseError; };
// A file that could not be written (ini files, archives, exports).
class FileWriteError : public Error { using Error::Error; };

}  // namespace velmor
