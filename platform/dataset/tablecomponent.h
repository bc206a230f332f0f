#pragma once
// A table component: a cursor over one table file of the connection's data folder, with
// an active index, an optional filter and an optional master link, the current row, a
// state and a modified flag. The windows' code and their data-aware controls (through
// a DataSource) reach every row through one of these.
//
// The rules it keeps (the programs depend on each of them):
//  - States: Inactive (closed), Browse, Edit (a stored row is being changed), Insert (a
//    new row not yet stored).
//  - Modified flag: set by every field assignment after edit() or insert() began, also
//    of an unchanged value; never by the assignments of the new-record event.
//  - Settling a pending row: insert(), append(), every move (first, prior, next, last,
//    moveToRow, seek), refresh(), setFilter(), setIndexName() and a master's move first
//    settle a row in Edit or Insert: the data sources' update-data step runs (editors
//    hand over their text, then the update-data event), then the row is posted when
//    modified and dropped when not. A row that is left and then posted therefore runs
//    the update-data step twice.
//  - edit() does nothing in Edit or Insert, and starts a new row (as insert()) when the
//    view has no rows. It locks the row for every other cursor and workstation until
//    post or cancel, and re-reads it from the file.
//  - deleteRecord() of a row in Insert discards it (as cancel()); in an empty view it
//    raises "NAME: Cannot perform this operation on an empty dataset"; in Edit it
//    deletes the stored row, dropping the unposted changes.
//  - refresh() re-reads from the files, keeps the filter and stays on the current row
//    (or the next one when it has gone, or the prior one at the end).
//  - post() stays on the posted row even when its values no longer match the filter or
//    the link (a call just completed in the open-calls view): it stays current, can be
//    edited and posted again, and the next move or refresh leaves it for the nearest row
//    of the view in index order. recordCount() and view readers do not include it.
//  - seek() on the active index: on no match the cursor stays where it was.
//  - recordCount() counts the rows under the filter and the link.
//  - close() abandons a row in Edit or Insert. Every operation on a closed component
//    (except open, close and the design properties) raises
//    "NAME: Cannot perform this operation on a closed dataset".
//  - bof() is true after open and first() and after prior() found no row; eof() after
//    last() and after next() found no row; both in an empty view.
// NAME is the component's name (name()). Errors are the classes of core/errors.h.
//
// Other workstations' posts appear when the component re-reads: refresh(), a new
// filter, a move. Two components over one file (each opens its own handle) see each
// other's posts the same way and never release each other's row locks.
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dataset/field.h"
#include "dataset/viewreader.h"
#include "table/table.h"

namespace velmor::data {

class Connection;
class DataSource;
class ViewReader;

class TableComponent : public QObject {
  Q_OBJECT

 public:
  enum class State { Inactive, Browse, Edit, Insert };

  // `name` is the component's name ("dbcalls"), the prefix of its error texts.
  TableComponent(Connection& connection, const QString& name, QObject* parent = nullptr);
  ~TableComponent() override;  // closes (abandoning a pending row)

  const QString& name() const { return name_; }
  Connection& connection() const { return connection_; }

  // ---- design properties
  // The table file in the data folder ("calls.adt"). Only while closed.
  void setTableName(const QString& file);
  const QString& tableName() const { return tableName_; }
  // The fixed field list checked at open: a listed field that the file lacks, or holds
  // with another type, fails the open; a character field of another width opens. The
  // component reads and writes every field of the file, listed or not. Only while closed.
  void setFieldDefs(std::vector<table::FieldDef> fields);
  // The active index tag ("DCALLINDEX"); "" for stored order. While open: settles the
  // pending row and keeps the current row under the new order. An unknown tag raises
  // velmor::DatabaseError (at open when set while closed).
  void setIndexName(const QString& tag);
  const QString& indexName() const { return indexName_; }
  // The filter expression ("DStatus = 'Open'"); "" clears it. While open: settles the
  // pending row, re-reads, and goes to the first row of the new view. Date texts in it
  // are read in the client's date format as it is when the filter is set (or, when set
  // while closed, at open). A bad expression raises velmor::FilterError and leaves the
  // old filter in force (at open: the open fails and the component stays closed).
  void setFilter(const QString& expression);
  const QString& filter() const { return filter_; }
  // Master link: this component shows only the rows whose leading active-index fields
  // equal the master's current values of `masterFields` (names separated by ";"), and
  // follows the master: when the master's current row changes (move, refresh, post,
  // cancel, filter), this one settles its pending row and goes to the first row of the
  // new range. While the master is closed, empty or inserting, its link fields have no
  // value, and the range holds only rows whose key has none either (normally no row).
  // nullptr removes the link.
  void setMasterLink(DataSource* master, const QString& masterFields);

  // ---- events. They run inside the operation that starts them; an exception from one
  // ends that operation and reaches its caller.
  // New record: runs when a new row has been started (insert, append, edit in an empty
  // view), before the starting code fills anything in; its assignments do not set the
  // modified flag.
  void setOnNewRecord(std::function<void(TableComponent&)> handler);
  // Before post: runs after the update-data step and before the row is written.
  void setOnBeforePost(std::function<void(TableComponent&)> handler);

  // ---- open and close
  // Connects the connection when needed, opens the file shared and writable, checks the
  // field list, applies index, filter and link and goes to the first row. Does nothing
  // when open. Raises velmor::TableOpenError ("NAME: <reason>") when the alias does not
  // resolve, the file is missing, damaged, or fails the field list; the component stays
  // closed.
  void open();
  // Abandons a row in Edit or Insert, releases the file. Does nothing when closed.
  void close();
  bool isActive() const { return state_ != State::Inactive; }

  // ---- state
  State state() const { return state_; }
  bool modified() const { return modified_; }
  bool canModify() const { return isActive(); }  // shared and writable: while open
  bool isEmpty();         // no row in the view (a row in Insert does not count)
  int recordCount();      // rows under filter and link; a row in Insert does not count
  bool bof() const { return bof_; }
  bool eof() const { return eof_; }

  // ---- fields of the current row (by name, without regard to letter case)
  int fieldCount() const;
  Field field(int index);
  // Raises velmor::DatabaseError "NAME: Field 'X' not found" for an unknown name.
  Field fieldByName(const QString& name);
  std::optional<Field> findField(const QString& name);

  // ---- moves (each settles a pending row first)
  void first();
  void prior();
  void next();
  void last();
  // Goes to the row with this row id (a grid's click). False, and not moved, when the
  // row is gone or not in the view.
  bool moveToRow(table::RowId row);
  // The current stored row's id; nullopt in an empty view and while in Insert. Right
  // after a post it may be a row outside the view (see post above), which a view
  // reader's moveTo() does not find.
  std::optional<table::RowId> currentRowId() const;
  // Seeks the active index for the first row whose key equals `keys` (fewer values than
  // the index has fields compare on those only; character keys without regard to case).
  // Found: true and positioned there. Not found: false, and the cursor stays on the row
  // it stood on. Values convert to the key fields' types (QString, int, bool, QDate,
  // QTime). Raises velmor::DatabaseError when there is no active index.
  bool seek(const QVariantList& keys);

  // ---- row operations
  void insert();        // settles, starts a new row, runs the new-record event
  void append();        // the same (rows take their place by the active index anyway)
  void edit();
  // The update-data step, the before-post event, then writes the row: Insert appends it
  // (autoincrement fields get their values), Edit updates it and releases its lock. The
  // component returns to Browse on the posted row (re-read from the file). Not in Edit or
  // Insert: velmor::DatabaseError "NAME: Dataset not in edit or insert mode".
  void post();
  void cancel();        // drops the pending row (releases the lock); nothing in Browse
  void deleteRecord();
  void refresh();
  // For a table whose one row every workstation shares: when the table holds no row at
  // all, stores one with no values, deciding under the table's write lock, so that of
  // several workstations doing this at once exactly one row is stored. Settles a pending
  // row first, then goes to the first row of the view (re-read from the file).
  void storeFirstRow();
  // Settles a pending row (posted when modified, dropped when not), as every move does.
  void settlePendingRow();
  // The update-data step alone: editors hand over their pending text, then the data
  // sources' update-data events run. Only in Edit or Insert; does nothing otherwise.
  void updateRecord();

  // ---- appending many rows in one post (an import)
  // Settles a pending row, then holds the rows that post() appends instead of writing
  // each one: post() keeps the row and goes back to where insert() found the component.
  // The data sources hear nothing of the held rows until endAppendBatch().
  void beginAppendBatch();
  int heldAppends() const;
  // Writes the held rows in one post: after a crash either all of them are stored or
  // none. On failure raises the error and drops the held rows, none of them written.
  void flushAppends();
  // Flushes (raising its error after leaving the batch), then post() writes at once
  // again; the component stands on the last row written and the data sources are told.
  void endAppendBatch();

  // Connection::restructure() of this component's table file. The component must be
  // closed (like every handle on the file, or the engine refuses).
  void restructure(const QString& addList, const QString& deleteList, const QString& changeList);

  // ---- reading a view without moving the current row (grids)
  // A second, independent engine cursor over this component's file handle, with the
  // component's filter and link as they are now, in the order of `indexTag` ("" =
  // the component's active index; "-" = stored order). Reading through it never
  // settles, moves or re-reads the component. Make a new one after the data sources'
  // dataSetChanged(). It reads nothing once the component has closed.
  std::unique_ptr<ViewReader> createViewReader(const QString& indexTag = {});

  // Data sources register themselves here (DataSource::setDataSet).
  void attachDataSource(DataSource* source);
  void detachDataSource(DataSource* source);

 private:
  friend class Field;
  friend class ViewReader;
  friend class DataSource;
  struct Impl;

  Connection& connection_;
  QString name_;
  QString tableName_;
  QString indexName_;
  QString filter_;
  State state_ = State::Inactive;
  bool modified_ = false;
  bool bof_ = true;
  bool eof_ = true;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmor::data
