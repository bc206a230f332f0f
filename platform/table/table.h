#pragma once
// Public interface of the table engine: the shared-folder tables behind every program.
//
// A table is `name.adt` (header, field descriptors, fixed-width record slots), plus
// `name.adm` (memo texts) when it has memo fields and `name.adi` (index tags, B-trees)
// when it has indexes. docs/table-format.md gives the on-disk layout.
//
// The engine reports failures as Status values and never throws; the data-set layer
// turns them into the errors the user sees. Nothing here depends on Qt.
//
// Several processes may have one table open at once: every open holds a shared lock,
// restructure needs the table closed everywhere, an edited row is locked from lockRow()
// to unlockRow(), and every append/update/remove is durable when it returns. A Table
// handle is used by one thread at a time; handles share nothing but the files.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmor::table {

// ---------------------------------------------------------------- status

enum class Code {
  Ok,
  NotFound,       // file, field, index tag or row that does not exist
  Damaged,        // a file that is not a valid table/memo/index file, or is truncated
  FieldMismatch,  // open: a listed field is missing or of another type
  Locked,         // a row held by another cursor or process
  Busy,           // the table's write lock stayed taken past the bounded wait
  InUse,          // restructure while the table is open anywhere (this process too)
  Exists,         // create over an existing file
  Invalid,        // a bad argument: unknown field, bad change list, bad filter text
  IOError,        // the operating system refused a read, write, sync, lock or rename
};

class Status {
 public:
  Status() = default;  // Ok
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}
  static Status ok() { return {}; }
  bool isOk() const { return code_ == Code::Ok; }
  explicit operator bool() const { return isOk(); }
  Code code() const { return code_; }
  // "context: detail", for example "calls.adt: field DFDate is missing".
  const std::string& message() const { return message_; }

 private:
  Code code_ = Code::Ok;
  std::string message_;
};

template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Status status) : status_(std::move(status)) {}
  bool isOk() const { return status_.isOk(); }
  explicit operator bool() const { return isOk(); }
  const Status& status() const { return status_; }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T& operator*() { return *value_; }
  T* operator->() { return &*value_; }

 private:
  Status status_;
  std::optional<T> value_;
};

// ---------------------------------------------------------------- fields and values

enum class FieldType : uint8_t { Character = 1, Integer, AutoInc, Logical, Date, Time, Memo };

struct FieldDef {
  std::string name;
  FieldType type = FieldType::Character;
  int width = 0;  // characters for Character (of any script); ignored for other types
  // Set in fields() for a character field of a table written before widths counted
  // characters that open could not convert (another program had it open): its width
  // still counts UTF-8 bytes. Create and restructure ignore it: they count characters.
  bool widthInBytes = false;
};

// What a character field keeps of `text`: its width in characters (in bytes when the
// width still counts bytes), never part of a character.
std::string storedText(const FieldDef& field, std::string text);
// True when a character field keeps `text` whole.
bool holdsText(const FieldDef& field, std::string_view text);

struct IndexDef {
  std::string name;                 // tag name, matched without regard to case
  std::vector<std::string> fields;  // key fields in key order; every key ascending
};

struct TableDef {
  std::vector<FieldDef> fields;
  std::vector<IndexDef> indexes;
};

// A date is a day number (days since 0001-01-01, that day being 1); a time is
// milliseconds since midnight. A field without a value is Null and reads as empty
// text, 0 or false.
struct Date {
  int32_t day = 0;
  auto operator<=>(const Date&) const = default;
};
struct Time {
  int32_t msecs = 0;
  auto operator<=>(const Time&) const = default;
};

// Converts between day numbers and calendar dates (proleptic Gregorian).
Date dateFromYmd(int year, int month, int day);  // day 0 for an impossible date
void ymdFromDate(Date d, int& year, int& month, int& day);

class Value {
 public:
  using Storage = std::variant<std::monostate, std::string, int32_t, bool, Date, Time>;
  Value() = default;  // Null
  Value(std::string text) : v_(std::move(text)) {}
  Value(const char* text) : v_(std::string(text)) {}
  Value(int32_t n) : v_(n) {}
  Value(bool b) : v_(b) {}
  Value(Date d) : v_(d) {}
  Value(Time t) : v_(t) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  std::string text() const;  // "" for Null; numbers, dates and logicals are not converted
  int32_t integer() const;   // 0 unless an integer
  bool logical() const;      // false unless a logical
  Date date() const;         // day 0 unless a date
  Time time() const;         // 0 unless a time
  const Storage& storage() const { return v_; }
  bool operator==(const Value&) const = default;

 private:
  Storage v_;
};

// One row: one Value per field of the table, in the table's field order.
using Record = std::vector<Value>;

// A row's place in the table file (its slot number). Stable until the row is removed
// or the table restructured.
using RowId = uint32_t;

// ---------------------------------------------------------------- tables

class Table {
 public:
  // Writes a new empty table (all three files as the definition needs). Fails with
  // Exists when any of the files is already there; never writes over a table.
  static Status create(const std::string& adtPath, const TableDef& def);

  // Opens `adtPath` shared and writable. `expected` is the field list the caller
  // carries: a listed field missing from the file, or present with another type, fails
  // the open with FieldMismatch naming the field; a character field of another width is
  // accepted. An empty list checks nothing. A table whose character widths still count
  // bytes (written before they counted characters) is rewritten with widths in
  // characters when no other handle has it open, and used as it is otherwise. A damaged
  // or foreign file fails with Damaged naming the file, and is never written. A stale
  // or damaged index file is rebuilt from the data.
  static Result<std::unique_ptr<Table>> open(const std::string& adtPath,
                                             const std::vector<FieldDef>& expected = {});
  ~Table();  // releases every lock this handle holds
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const std::string& path() const;
  const std::vector<FieldDef>& fields() const;  // as stored in the file
  int fieldIndex(std::string_view name) const;  // without regard to case; -1 when absent
  const std::vector<IndexDef>& indexes() const;
  int indexNumber(std::string_view tag) const;  // without regard to case; -1 when absent

  // Picks up other processes' changes: when the file's change counter moved, cached
  // pages and records are dropped. Cursors call it at every re-read point.
  Status sync();
  uint64_t changeCounter() const;  // as of the last sync

  // Reads one live row. NotFound when the slot is free (removed meanwhile).
  Result<Record> read(RowId row);
  // As read(), but memo fields come back Null, without reading their texts: for
  // filters, keys and counts that look at other fields only.
  Result<Record> readWithoutMemos(RowId row);
  // As readWithoutMemos(), but only the fields marked in `fields` are read; the others
  // come back Null. The slot's checks are the same.
  Result<Record> readFields(RowId row, const std::vector<bool>& fields);

  // A hint from a walk that knows the rows it reads next: the slot of `then`, and the
  // memo texts of `next` (whose slot an earlier hint fetched), are fetched into the
  // processor's cache where this handle's cache holds them, so that they arrive while
  // the caller works on the current row. Reads nothing from the files.
  void prefetch(RowId next, std::optional<RowId> then);

  // Ordered access. `index` is a tag number of indexes(), or -1 for stored order.
  std::optional<RowId> first(int index);
  std::optional<RowId> last(int index);
  std::optional<RowId> next(int index, RowId from);
  std::optional<RowId> prior(int index, RowId from);
  // The first row (in the index's order) whose key is >= `key`; `key` may hold fewer
  // values than the tag has fields (a partial key). Character keys compare without
  // regard to case. No row at or after the key: nullopt.
  std::optional<RowId> seekAtOrAfter(int index, const std::vector<Value>& key);
  // Ok, or why the last of the calls above returned no row though the walk had not
  // ended: an index found damaged that could not be rebuilt (a damaged row, say), or a
  // read the system refused. Damaged names the file and what is wrong.
  Status walkStatus() const;
  // Compares row `row`'s key in tag `index` with `key` (a partial key compares only
  // its own fields): <0, 0, >0. Seeks use it to tell an exact match.
  int compareKey(int index, RowId row, const std::vector<Value>& key);

  // Writing. lockRow takes the row's exclusive lock for this handle and fails at once
  // with Locked when any other handle, in this process or another, holds it.
  Status lockRow(RowId row);
  void unlockRow(RowId row);
  bool holdsRowLock(RowId row) const;
  // Appends a row; autoincrement fields get the table's next value; returns its RowId.
  // Durable when it returns. The Record may hold Null for fields not given.
  Result<RowId> append(const Record& record);
  // Appends the rows in one post (one journal, one set of syncs): after a crash they are
  // all there or none is. Returns their RowIds in order. An empty list posts nothing.
  Result<std::vector<RowId>> appendBatch(const std::vector<Record>& records);
  // Appends the row only when the table holds no row at all, deciding under the write
  // lock: of several handles (in any processes) doing it at once, exactly one appends.
  // Returns the new row's id, or nullopt when the table already held a row.
  Result<std::optional<RowId>> appendIfEmpty(const Record& record);
  // Replaces a live row's values (autoincrement fields keep theirs). The row's lock
  // must be held by this handle. Durable when it returns.
  Status update(RowId row, const Record& record);
  // Removes a live row (frees its slot and memo texts). Takes and releases the row
  // lock itself when this handle does not hold it; Locked when another one does.
  Status remove(RowId row);

  // Rows in the table (live slots), read at the last sync.
  uint32_t rowCount() const;

  // Reads the whole table and checks it: every slot and memo text against its checksum,
  // the header's counts, and every index tag against the rows (each live row once, in
  // key order). Damaged naming the file and the first fault. Writes nothing.
  Status verify();

  // Many reads as one, for one call of a caller that reads many rows (a count, a walk):
  // the first read inside that goes to the files takes the table's read lock and looks
  // at the header as any read does (a dead writer's post written in place first, the
  // view brought up to date); the handle then keeps the lock until the session ends, so
  // the reads after it take no lock and read no header of their own. Other handles'
  // posts wait until it ends, so it never outlives that one call.
  class ReadSession {
   public:
    explicit ReadSession(Table& table);
    ~ReadSession();
    ReadSession(const ReadSession&) = delete;
    ReadSession& operator=(const ReadSession&) = delete;

   private:
    Table& table_;
  };

 private:
  struct Impl;
  explicit Table(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  friend struct TableAccess;
};

// Rewrites a closed table with the database client's change lists, keeping every row:
//   add list    "DFDate,date,4,"          name,type,width,decimals[;name,type,...]
//   delete list "Dflag9"                  names separated by ";"
//   change list "aac,Aac,Char,4"          name,newname,newtype,newwidth[;...]
// Type words (any case): char/character, integer, autoinc, logical, date, time, memo.
// Refused with InUse while any handle anywhere has the table open (this process too).
// The new files replace the old ones atomically; on any failure the old table stays.
Status restructure(const std::string& adtPath, std::string_view addList,
                   std::string_view deleteList, std::string_view changeList);

// True when some handle, in this or another process, has the table open (holds its
// shared open lock). The backup uses it to refuse copying a table that is in use.
bool isTableOpen(const std::string& adtPath);

// Keeps every handle, in this and other processes, from opening a table while it lives,
// by holding the table's open lock exclusive: Table::open waits a moment and then fails
// with InUse. take() fails with InUse at once when the table is open anywhere. The hold
// belongs to the file `path` names when it is taken, so a file about to be renamed over
// a table is held by taking it on the file before the rename.
class ExclusiveHold {
 public:
  static Result<std::unique_ptr<ExclusiveHold>> take(const std::string& path);
  ~ExclusiveHold();
  ExclusiveHold(const ExclusiveHold&) = delete;
  ExclusiveHold& operator=(const ExclusiveHold&) = delete;

 private:
  struct Impl;
  explicit ExclusiveHold(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Removes the post journal of the table at `adtPath`, for a caller that holds the table
// (ExclusiveHold) and has just replaced its table file whole: a journal that a writer of
// the replaced file left behind must never be rolled back onto the new one.
Status discardJournal(const std::string& adtPath);

// ---------------------------------------------------------------- filters

// How date texts in filter expressions are read: "MM/dd/ccyy" or "dd/MM/ccyy".
enum class DateOrder { MonthFirst, DayFirst };

// A parsed filter expression (field names, 'single' or "double" quoted strings,
// integers, .T./.F., date texts compared with date fields, = <> # != < <= > >=,
// .AND. .OR. .NOT. AND OR NOT, parentheses). Text comparisons ignore trailing blanks
// and letter case. A filter is data, never code.
class Filter {
 public:
  // Parses and binds the expression to the table's fields. An expression that does
  // not parse, or names a field the table lacks, fails with Invalid and a message that
  // says where ("filter: unexpected 'and' at 17 in ..."). A blank expression selects
  // every row; a blank date text ('' or '  /  /    ') is the empty date.
  static Result<Filter> compile(std::string_view expression, const std::vector<FieldDef>& fields,
                                DateOrder order);
  bool matches(const Record& record) const;
  const std::string& expression() const;

  // Equalities on single fields that every matching row satisfies (from the top-level
  // .AND. chain), for answering the filter through an index.
  struct Equality {
    int field;
    Value value;
  };
  const std::vector<Equality>& requiredEqualities() const;
  // True when the expression names a memo field (rows must then be read with memos).
  bool readsMemos() const;
  // Marks in `fields` (one entry per field, grown when short) the fields the expression
  // names.
  void markFields(std::vector<bool>& fields) const;

  struct Node;  // the parsed tree, defined in filter.cpp
  Filter();
  ~Filter();
  Filter(Filter&&) noexcept;
  Filter& operator=(Filter&&) noexcept;
  Filter(const Filter&);  // cheap: the parsed tree is shared and never changed
  Filter& operator=(const Filter&);

 private:
  std::string expression_;
  std::shared_ptr<const Node> root_;
  std::vector<Equality> equalities_;
  bool readsMemos_ = false;
  std::vector<int> fieldsNamed_;
};

// ---------------------------------------------------------------- cursors

// A position in one table: an active index (or stored order), an optional filter and
// an optional key range (the rows whose leading key fields equal given values, for
// master-detail links). The position is the current row's key, so it survives other
// processes' changes. Every move, seek, refresh and count re-syncs the table first.
// A filter whose top-level .AND. chain ties the leading fields of some index to values
// is answered through that index: its rows are read once (until the table changes),
// then counted and walked without reading the others. The Table must outlive it.
class Cursor {
 public:
  explicit Cursor(Table& table);
  Table& table();

  Status setIndex(std::string_view tag);  // "" = stored order
  int index() const;
  void setFilter(std::optional<Filter> filter);  // nullopt clears
  const Filter* filter() const;
  // Limits the cursor to rows whose first key.size() fields of the active index equal
  // `key`. An empty vector removes the range.
  void setRange(std::vector<Value> key);

  // Moves; each returns false (and leaves bof()/eof() set) when there is no such row.
  // first() sets bof(), last() sets eof(); in an empty view both are set and there is
  // no current row. next()/prior() that find nothing stay on the current row.
  bool first();
  bool last();
  bool next();
  bool prior();
  bool moveTo(RowId row);  // false when the row is gone or outside filter/range
  // Seeks on the active index: true and positioned on the first row whose key equals
  // `key` (a partial key matches on its fields), false and not moved when none does.
  bool seek(const std::vector<Value>& key);

  bool bof() const;
  bool eof() const;
  bool isEmpty();  // no row under filter and range
  std::optional<RowId> current() const;
  const Record& record() const;  // the current row as last read; empty when none

  // Re-reads the current row from the file; when it has gone (or left the filter),
  // moves to the next row, or the prior when there is none.
  Status refresh();
  // Rows under the filter and range; kept until the table changes.
  uint32_t count();

  // Ok, or why the last move, seek, refresh, count or isEmpty() stopped short: a row that
  // cannot be read (Damaged, naming the file and the row) ends the walk there and is
  // reported here, never skipped; a row removed meanwhile is simply not in the view.
  const Status& status() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace velmor::table
