// The table engine against SQLite on the call log's own workload, in one run.
//
// Both hold the same data (call rows and callers of realistic content) with the same
// fields and indexes; every timed write is a durable transaction of its own (the engine
// posts as it always does, SQLite in autocommit with synchronous=FULL and its rollback
// journal). Loading the data is not timed: both load with syncs switched off (see the
// fsync/fdatasync wrappers below), which changes nothing but the loading time.
//
// Usage: engine_bench [--dir DIR] [--calls N] [--callers N] [--appends N] [--keep]
// Prints one line per operation, "op=NAME engine_ms=X sqlite_ms=Y ratio=R", then the
// peak memory of the process.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "calllog/tables.h"
#include "table/table.h"

using namespace velmor::table;
namespace fs = std::filesystem;

// ---------------------------------------------------------------- syncs

// Both engines reach the disk through these (the executable's definitions take the
// place of the C library's, also for the SQLite library). While loading they return at
// once; during the timed operations they sync as always and count.
static bool gSyncs = true;
// Counts every fsync and fdatasync made while gSyncs is true; the append step reads it before and
// after each timed batch to charge the syncs to one engine or the other.
static long gSyncCount = 0;

// Goes to the kernel through syscall rather than the C library's entry point, and reports success
// without touching the disk while gSyncs is false.
extern "C" int fdatasync(int fd) {
  if (!gSyncs) return 0;
  ++gSyncCount;
  return static_cast<int>(syscall(SYS_fdatasync, fd));
}
extern "C" int fsync(int fd) {
  if (!gSyncs) return 0;
  ++gSyncCount;
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

// Marked noreturn, so callers such as Data::field may end on a call to it without returning a
// value.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "engine_bench: %s\n", what.c_str());
  std::exit(1);
}
void check(const Status& s, const char* what) {
  if (!s.isOk()) fail(std::string(what) + ": " + s.message());
}
// Accepts SQLITE_DONE and SQLITE_ROW as well as SQLITE_OK, so the same check wraps both
// sqlite3_exec and sqlite3_step results.
void checkSql(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    fail(std::string(what) + ": " + sqlite3_errmsg(db));
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
// Wall time of the work in milliseconds on the steady clock, which wall-clock adjustments cannot
// move.
double timed(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return msSince(start);
}

// ---------------------------------------------------------------- realistic content

const char* kUsers[] = {"Alice Morgan", "Brian Kell",   "Carla Diaz",   "Dev Patel",    "Erin Walsh",
                        "Frank Osei",   "Gina Russo",   "Hal Jensen",   "Ines Duarte",  "Jack Byrne",
                        "Kara Lind",    "Leo Marsh",    "Mona Fahey",   "Ned Quill",    "Olga Petrova",
                        "Paul Grant",   "Quinn Avery",  "Rosa Blanco",  "Sam Okafor",   "Tess Wynn"};
// callerName indexes this list with i % 24 and kLast with (i / 24) % 21, so the two must keep
// exactly 24 and 21 entries.
const char* kFirst[] = {"John", "Mary",  "Robert", "Linda", "Michael", "Susan", "David",  "Karen",
                        "James", "Nancy", "Thomas", "Lisa", "Daniel", "Betty", "Mark", "Sandra",
                        "Paul", "Ashley", "Steven", "Donna", "Kevin", "Carol", "Brian", "Ruth"};
const char* kLast[] = {"Smith", "Johnson", "Williams", "Brown",  "Jones",  "Miller", "Davis",
                       "Wilson", "Anderson", "Taylor", "Thomas", "Moore", "Martin", "Jackson",
                       "Thompson", "White", "Harris", "Clark", "Lewis", "Robinson", "Walker"};
const char* kCompanyWords[] = {"Acme", "Northwind", "Blue Ridge", "Summit", "Harbor", "Pioneer",
                               "Granite", "Lakeside", "Metro", "Evergreen", "Redwood", "Keystone"};
const char* kCompanyKinds[] = {"Supply", "Holdings", "Services", "Dental", "Realty", "Motors", "Foods"};
const char* kTasks[] = {"Phone call", "Callback", "Quote", "Support", "Billing", "Visit", "E-mail"};
const char* kRegarding[] = {"Invoice question", "New order",    "Delivery date", "Service visit",
                            "Price quote",      "Complaint",    "Account change", "Warranty claim",
                            "Product info",     "Returned goods"};
const char* kWords[] = {"customer", "called",  "about",  "the",     "order",    "needs",   "a",
                        "new",      "quote",   "for",    "next",    "week",     "left",    "message",
                        "asked",    "to",      "call",   "back",    "invoice",  "shows",   "wrong",
                        "amount",   "shipped", "parts",  "missing", "replaced", "under",   "warranty",
                        "will",     "confirm", "by",     "e-mail",  "after",    "lunch",   "manager"};

struct Content {
  // A fixed seed makes every run produce the same rows; the sequence also depends on the order in
  // which all users of this Content draw from it.
  std::mt19937 random{20061231};
  template <size_t N>
  const char* pick(const char* const (&list)[N]) { return list[random() % N]; }
  // Both ends are inclusive: between(1, 3) yields 1, 2 or 3, so the code's "== 1" tests are true
  // one time in three.
  int between(int lo, int hi) { return lo + static_cast<int>(random() % (hi - lo + 1)); }

  // Words are added until the text reaches the target, so it can exceed maxChars by up to one word
  // plus the final period.
  std::string memo(int minChars, int maxChars) {
    const int target = between(minChars, maxChars);
    std::string text;
    while (static_cast<int>(text.size()) < target) {
      if (!text.empty()) text += ' ';
      text += pick(kWords);
    }
    text += '.';
    return text;
  }
  std::string phone() {
    char buf[24];
    // Three ranged draws fill the fields, e.g. 415, 555 and 42 give "415-555-0042"; 12 characters
    // and the terminator fit in the buffer.
    std::snprintf(buf, sizeof buf, "%03d-%03d-%04d", between(200, 989), between(200, 999), between(0, 9999));
    return buf;
  }
  std::string callerName(int i) {
    // The 24 × 21 = 504 first and last name pairs repeat, and the suffix i / 504 keeps names
    // distinct: i = 505 gives "Mary Smith 1".
    return std::string(kFirst[i % 24]) + " " + kLast[(i / 24) % 21] + " " + std::to_string(i / 504);
  }
  std::string company() { return std::string(pick(kCompanyWords)) + " " + pick(kCompanyKinds); }
  const char* status() {
    const int p = between(1, 100);
    // Draws of 1–30 give Open, 31–90 Completed, 91–95 Waiting and 96–100 Pending, so about 30% of
    // rows are open.
    return p <= 30 ? "Open" : p <= 90 ? "Completed" : p <= 95 ? "Waiting" : "Pending";
  }
};

// ---------------------------------------------------------------- one row, two forms

// A row as both engines store it: Values in the engine's field order, which is also
// the column order of the SQLite table.
struct Schema {
  // Serves as the SQLite table name and as the prefix of its index names.
  std::string name;
  TableDef def;
};

// Logical, Date, Time and Integer fields all land in INTEGER columns, holding the values bindRow
// converts them to.
std::string sqlType(FieldType type) {
  switch (type) {
    case FieldType::Character: return "TEXT COLLATE NOCASE";
    case FieldType::Memo: return "TEXT";
    default: return "INTEGER";
  }
}

// Builds one script, the CREATE TABLE and then a CREATE INDEX named table_index per IndexDef, and
// runs it in a single sqlite3_exec.
void createSqlTable(sqlite3* db, const Schema& schema) {
  std::string sql = "CREATE TABLE " + schema.name + " (";
  for (size_t i = 0; i < schema.def.fields.size(); ++i) {
    const FieldDef& f = schema.def.fields[i];
    sql += (i ? ", " : "") + f.name + " " +
           (f.type == FieldType::AutoInc ? std::string("INTEGER PRIMARY KEY AUTOINCREMENT") : sqlType(f.type));
  }
  sql += ");";
  for (const IndexDef& index : schema.def.indexes) {
    std::string fields;
    for (const std::string& f : index.fields) fields += (fields.empty() ? "" : ", ") + f;
    sql += "CREATE INDEX " + schema.name + "_" + index.name + " ON " + schema.name + " (" + fields + ");";
  }
  checkSql(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "create");
}

sqlite3_stmt* prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  checkSql(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, sql.c_str());
  return st;
}

// AutoInc columns are left out so SQLite assigns them; the placeholders follow the remaining
// fields in order, which is the order bindRow binds them in.
sqlite3_stmt* prepareInsert(sqlite3* db, const Schema& schema) {
  std::string cols, marks;
  for (const FieldDef& f : schema.def.fields) {
    if (f.type == FieldType::AutoInc) continue;
    cols += (cols.empty() ? "" : ", ") + f.name;
    marks += marks.empty() ? "?" : ", ?";
  }
  return prepare(db, "INSERT INTO " + schema.name + " (" + cols + ") VALUES (" + marks + ")");
}

void bindRow(sqlite3_stmt* st, const Schema& schema, const Record& row) {
  // The 1-based parameter index, advanced only for bound fields, because the AutoInc case
  // continues the loop before the increment.
  int column = 1;
  for (size_t i = 0; i < schema.def.fields.size(); ++i) {
    const FieldDef& f = schema.def.fields[i];
    const Value& v = row[i];
    switch (f.type) {
      case FieldType::AutoInc: continue;
      case FieldType::Character:
      case FieldType::Memo: {
        std::string text = v.text();
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because text is destroyed at the
        // end of this case block.
        sqlite3_bind_text(st, column, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
      }
      case FieldType::Integer: sqlite3_bind_int(st, column, v.integer()); break;
      case FieldType::Logical: sqlite3_bind_int(st, column, v.logical()); break;
      // Dates go in as their day number and times as milliseconds.
      case FieldType::Date: sqlite3_bind_int(st, column, v.date().day); break;
      case FieldType::Time: sqlite3_bind_int(st, column, v.time().msecs); break;
    }
    ++column;
  }
}

// The reset lets the same prepared insert run for the next row; every parameter is bound again
// each time.
void sqlInsert(sqlite3* db, sqlite3_stmt* st, const Schema& schema, const Record& row) {
  bindRow(st, schema, row);
  checkSql(sqlite3_step(st), db, "insert");
  sqlite3_reset(st);
}

// Reads every column of the current result row, as a grid or report would.
size_t readColumns(sqlite3_stmt* st) {
  // Calling sqlite3_column_text before sqlite3_column_bytes makes the byte count that of the text
  // form; non-text columns add only their low bit, so each value is read without inflating the
  // sum.
  size_t bytes = 0;
  const int n = sqlite3_column_count(st);
  for (int c = 0; c < n; ++c) {
    if (sqlite3_column_type(st, c) == SQLITE_TEXT) {
      sqlite3_column_text(st, c);
      bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
    } else {
      bytes += static_cast<size_t>(sqlite3_column_int(st, c) & 1);
    }
  }
  return bytes;
}
// Sums a record the way readColumns sums an SQLite row: string lengths, plus the low bit of every
// other value.
size_t recordBytes(const Record& r) {
  size_t bytes = 0;
  for (const Value& v : r) {
    if (auto* s = std::get_if<std::string>(&v.storage())) bytes += s->size();
    else bytes += static_cast<size_t>(v.integer() & 1);
  }
  return bytes;
}

// ---------------------------------------------------------------- the data set

struct Data {
  Schema calls{"calls", velmor::calllog::callsTable()};
  // The SQLite table is called "name", matching name.adt.
  Schema names{"name", velmor::calllog::namesTable()};
  // A linear, case-insensitive scan, run for every field set on every generated row; an unknown
  // name ends the program.
  int field(const Schema& s, const char* name) const {
    for (size_t i = 0; i < s.def.fields.size(); ++i)
      if (strcasecmp(s.def.fields[i].name.c_str(), name) == 0) return static_cast<int>(i);
    fail(std::string("no field ") + name);
  }
};

struct CallMaker {
  const Data& data;
  Content& content;
  int32_t lastNumber = 0;
  int32_t lastSeq = 0;                // autoincrement values are given 1, 2, 3, ...
  std::vector<std::pair<int32_t, int32_t>> calls;  // number and seq of each call row

  // Builds a calls row whose Dseq is implied by lastSeq; it matches only when rows are appended to
  // both engines in the order next() returns them.
  Record next() {
    const Schema& s = data.calls;
    Record r(s.def.fields.size());
    auto set = [&](const char* name, Value v) { r[data.field(s, name)] = std::move(v); };
    const int32_t seq = ++lastSeq;
    // The first row is always an original call; after that, one row in three is a follow-up.
    const bool followUp = !calls.empty() && content.between(1, 3) == 1;
    if (followUp) {
      // A follow-up copies a random earlier call's number and points Dcpointer at that call's seq.
      auto [number, origin] = calls[content.random() % calls.size()];
      set("Dcnumber", Value(number));
      set("Dcpointer", Value(origin));
      set("Dctype", Value("F"));
    } else {
      set("Dcnumber", Value(++lastNumber));
      set("Dcpointer", Value(int32_t{0}));
      set("Dctype", Value("C"));
      // Only original calls are recorded, so a follow-up never points at another follow-up.
      calls.emplace_back(lastNumber, seq);
    }
    set("DUser", Value(content.pick(kUsers)));
    set("DFollowup", Value(!followUp && content.between(1, 4) == 1));
    set("DStatus", Value(content.status()));
    set("DDate", Value(dateFromYmd(content.between(2004, 2008), content.between(1, 12), content.between(1, 28))));
    set("DTime", Value(Time{content.between(8 * 3600, 18 * 3600) * 1000}));
    set("DTask", Value(content.pick(kTasks)));
    set("DName", Value(content.callerName(content.between(0, 99999))));
    set("DCompany", Value(content.company()));
    set("Dphone1", Value(content.phone()));
    set("DExt1", Value(std::to_string(content.between(10, 999))));
    set("DRegarding", Value(content.pick(kRegarding)));
    set("DDetails", Value(content.memo(150, 450)));
    set("DActions", Value(content.between(1, 2) == 1 ? content.memo(50, 250) : std::string()));
    // DFDate is set on one row in three; the others keep the default Value the record was sized
    // with.
    if (content.between(1, 3) == 1)
      set("DFDate", Value(dateFromYmd(content.between(2006, 2009), content.between(1, 12), content.between(1, 28))));
    return r;
  }
};

// FName comes from callerName(i), the same generator CallMaker draws DName from over indexes
// 0–99999.
Record makeCaller(const Data& data, Content& content, int i) {
  const Schema& s = data.names;
  Record r(s.def.fields.size());
  auto set = [&](const char* name, Value v) { r[data.field(s, name)] = std::move(v); };
  set("FName", Value(content.callerName(i)));
  set("FCompany", Value(content.company()));
  set("FAddress1", Value(std::to_string(content.between(1, 9999)) + " " + content.pick(kLast) + " Street"));
  set("FAddress2", Value(content.between(1, 5) == 1 ? "Suite " + std::to_string(content.between(1, 500)) : ""));
  set("FAddress3", Value(std::string(content.pick(kCompanyWords)) + " City"));
  set("FPhone1", Value(content.phone()));
  set("FExt1", Value(std::to_string(content.between(10, 999))));
  set("FPhone2", Value(content.between(1, 3) == 1 ? content.phone() : ""));
  set("Femail", Value(std::string(kFirst[i % 24]) + std::to_string(i) + "@example.com"));
  set("FNotes", Value(content.between(1, 4) == 1 ? content.memo(20, 200) : std::string()));
  set("FCurrcust", Value(content.between(1, 2) == 1));
  return r;
}

// ---------------------------------------------------------------- the other process

// A second process that changes one call row when asked (its own table handle and its
// own SQLite connection), as another workstation does.
struct OtherProcess {
  // Stay -1 until start has forked and kept the parent's pipe ends.
  pid_t pid = -1;
  int toChild = -1, fromChild = -1;

  // down carries command lines from parent to child and up carries one-byte answers back; each
  // side closes the ends it does not use, so closing toChild gives the child end-of-file.
  void start(const std::string& adt, const std::string& db, int detailsField) {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) fail("pipe");
    pid = fork();
    if (pid < 0) fail("fork");
    if (pid == 0) {
      close(down[1]);
      close(up[0]);
      serve(down[0], up[1], adt, db, detailsField);
      // Ends the child without running the parent's exit handlers or flushing stdio buffers copied
      // at the fork.
      _exit(0);
    }
    close(down[0]);
    close(up[1]);
    toChild = down[1];
    fromChild = up[0];
  }

  // "E row" changes the engine's row, "S seq" the SQLite row; the child answers one byte.
  void change(char which, long id) {
    // For which 'E' and id 42 the line is "E 42\n".
    std::string line = std::string(1, which) + " " + std::to_string(id) + "\n";
    if (write(toChild, line.data(), line.size()) != static_cast<ssize_t>(line.size())) fail("pipe write");
    char ok = 0;
    // Blocks until the child answers, so each change is complete before the caller goes on; any
    // answer but 'k', or end of file, ends the benchmark.
    if (read(fromChild, &ok, 1) != 1 || ok != 'k') fail("other process failed");
  }

  // Closing the command pipe ends the child's read loop; waitpid then reaps it.
  void stop() {
    close(toChild);
    waitpid(pid, nullptr, 0);
  }

  // The table and the SQLite connection are opened only on the first command of their kind, after
  // the parent has created the files.
  static void serve(int in, int out, const std::string& adt, const std::string& dbPath, int detailsField) {
    std::unique_ptr<Table> table;
    sqlite3* db = nullptr;
    sqlite3_stmt* update = nullptr;
    FILE* commands = fdopen(in, "r");
    char which;
    long id;
    int serial = 0;
    // The leading space in the format skips the previous newline; the loop ends at end of file or
    // on input that does not parse.
    while (std::fscanf(commands, " %c %ld", &which, &id) == 2) {
      // The serial number makes each written text differ from the last, so every change alters the
      // row's content.
      const std::string text = "Changed by the other workstation, " + std::to_string(++serial);
      bool ok = true;
      if (which == 'E') {
        if (!table) {
          auto opened = Table::open(adt);
          if (!opened.isOk()) _exit(2);
          table = std::move(*opened);
        }
        table->sync();
        auto row = table->read(static_cast<RowId>(id));
        // Reads before taking the lock, unlike main's edits, which lock first; the lock is tried
        // only when the read succeeded.
        ok = row.isOk() && table->lockRow(static_cast<RowId>(id)).isOk();
        if (ok) {
          (*row)[detailsField] = Value(text);
          ok = table->update(static_cast<RowId>(id), *row).isOk();
          // The row is unlocked whether or not the update succeeded.
          table->unlockRow(static_cast<RowId>(id));
        }
      } else {
        if (!db) {
          if (sqlite3_open(dbPath.c_str(), &db) != SQLITE_OK) _exit(2);
          sqlite3_exec(db, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
          update = prepare(db, "UPDATE calls SET DDetails = ? WHERE Dseq = ?");
        }
        sqlite3_bind_text(update, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(update, 2, id);
        ok = sqlite3_step(update) == SQLITE_DONE;
        sqlite3_reset(update);
      }
      // 'k' reports success; the parent treats 'x' or anything else as failure.
      char answer = ok ? 'k' : 'x';
      // Exit code 2 marks a failed open, 3 a failed answer.
      if (write(out, &answer, 1) != 1) _exit(3);
    }
    _exit(0);
  }
};

// ---------------------------------------------------------------- the run

struct Options {
  std::string dir;
  int calls = 100000;
  int callers = 100000;
  int appends = 10000;
  bool keep = false;
};

// Each valued option needs a following argument, otherwise the usage is printed; atoi turns a
// non-numeric count into 0.
Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--dir" && i + 1 < argc) o.dir = argv[++i];
    else if (a == "--calls" && i + 1 < argc) o.calls = std::atoi(argv[++i]);
    else if (a == "--callers" && i + 1 < argc) o.callers = std::atoi(argv[++i]);
    else if (a == "--appends" && i + 1 < argc) o.appends = std::atoi(argv[++i]);
    else if (a == "--keep") o.keep = true;
    else fail("usage: engine_bench [--dir DIR] [--calls N] [--callers N] [--appends N] [--keep]");
  }
  return o;
}

// A ratio above 1 means the engine took longer; it prints 0 when SQLite's time is 0, and the flush
// lets each line appear as soon as it is made, even through a pipe.
void report(const char* op, double engineMs, double sqliteMs) {
  std::printf("op=%s engine_ms=%.1f sqlite_ms=%.1f ratio=%.2f\n", op, engineMs, sqliteMs,
              sqliteMs > 0 ? engineMs / sqliteMs : 0.0);
  std::fflush(stdout);
}

const char* kOpenCalls = R"(DStatus = "Open" .AND. DCtype = "C")";
const char* kOpenFollowUps = R"(DStatus = "Open" .AND. DCtype = "F")";
// Selects the same rows as kOpenCalls; of the two walks only the row counts are compared.
const char* kOpenCallsSql =
    "SELECT * FROM calls WHERE DStatus = 'Open' AND DCtype = 'C' ORDER BY DUser, Dcnumber, Dcpointer, Dseq";

// Dates in expressions are read month first; a compile error ends the program.
Filter compile(Table& t, const char* expression) {
  auto f = Filter::compile(expression, t.fields(), DateOrder::MonthFirst);
  if (!f.isOk()) fail(f.status().message());
  return std::move(*f);
}

}  // namespace

int main(int argc, char** argv) {
  Options opt = parse(argc, argv);
  if (opt.dir.empty()) {
    // mkdtemp replaces the X's in place, in the current directory; the absolute path is what both
    // processes use.
    char pattern[] = "velmor-bench-XXXXXX";
    if (!mkdtemp(pattern)) fail("mkdtemp");
    opt.dir = fs::absolute(pattern).string();
  } else {
    fs::create_directories(opt.dir);
  }
  const std::string callsAdt = opt.dir + "/calls.adt", namesAdt = opt.dir + "/name.adt";
  const std::string dbPath = opt.dir + "/bench.sqlite";
  // Removing an old database lets createSqlTable succeed when --dir names a folder used before.
  fs::remove(dbPath);

  Data data;
  const int detailsField = data.field(data.calls, "DDetails");
  const int fnameField = data.field(data.names, "FName");

  // The other workstation is forked before any table is open here.
  OtherProcess other;
  // The child receives only paths and the DDetails field index, and opens everything itself.
  other.start(callsAdt, dbPath, detailsField);

  // Loading (not timed, no syncs): the same rows into both.
  gSyncs = false;
  auto loadStart = std::chrono::steady_clock::now();
  check(Table::create(callsAdt, data.calls.def), "create calls");
  check(Table::create(namesAdt, data.names.def), "create name");
  auto callsOpen = Table::open(callsAdt);
  auto namesOpen = Table::open(namesAdt);
  check(callsOpen.status(), "open calls");
  check(namesOpen.status(), "open name");
  // References into the open results, valid while callsOpen and namesOpen live, which is to the
  // end of main.
  Table& calls = **callsOpen;
  Table& names = **namesOpen;

  sqlite3* db = nullptr;
  if (sqlite3_open(dbPath.c_str(), &db) != SQLITE_OK) fail("sqlite open");
  checkSql(sqlite3_exec(db, "PRAGMA synchronous=FULL; PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr), db,
           "pragma");
  createSqlTable(db, data.calls);
  createSqlTable(db, data.names);
  sqlite3_stmt* insertCall = prepareInsert(db, data.calls);
  sqlite3_stmt* insertName = prepareInsert(db, data.names);

  Content content;
  CallMaker maker{data, content};
  std::vector<std::string> callerNames;
  // SQLite loads inside one transaction, while the engine appends row by row.
  checkSql(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
  for (int i = 0; i < opt.calls; ++i) {
    Record r = maker.next();
    if (!calls.append(r).isOk()) fail("load calls");
    sqlInsert(db, insertCall, data.calls, r);
  }
  for (int i = 0; i < opt.callers; ++i) {
    Record r = makeCaller(data, content, i);
    // The loaded names are kept so the seek step can look up names that exist.
    callerNames.push_back(r[fnameField].text());
    if (!names.append(r).isOk()) fail("load name");
    sqlInsert(db, insertName, data.names, r);
  }
  checkSql(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  std::printf("loaded %d calls and %d callers into both in %.0f ms (not timed, no syncs) in %s\n", opt.calls,
              opt.callers, msSince(loadStart), opt.dir.c_str());
  gSyncs = true;

  // 1. Single-row appends, each durable. The disk is shared with whatever else runs, so
  //    the two take turns in rounds of 500 rather than one after the other.
  const int appends = opt.appends, round = 500;
  std::vector<Record> newRows;
  // The new rows are made before any timing, and they continue lastSeq, so their seqs follow the
  // loaded ones in both engines.
  for (int i = 0; i < appends; ++i) newRows.push_back(maker.next());
  long engineSyncs = 0, sqliteSyncs = 0;
  double engineMs = 0, sqliteMs = 0;
  // With 10000 appends and rounds of 500 there are 20 rounds; with 1200 the last round, clamped by
  // min, runs 1000–1200.
  for (int from = 0; from < appends; from += round) {
    const int to = std::min(appends, from + round);
    long before = gSyncCount;
    engineMs += timed([&] {
      for (int i = from; i < to; ++i)
        if (!calls.append(newRows[i]).isOk()) fail("append");
    });
    engineSyncs += gSyncCount - before;
    before = gSyncCount;
    sqliteMs += timed([&] {
      for (int i = from; i < to; ++i) sqlInsert(db, insertCall, data.calls, newRows[i]);
    });
    sqliteSyncs += gSyncCount - before;
  }
  report(("append_" + std::to_string(appends)).c_str(), engineMs, sqliteMs);
  std::printf("  syncs per append: engine %.1f, sqlite %.1f\n", double(engineSyncs) / appends,
              double(sqliteSyncs) / appends);

  // 2. The open-calls view in DCALLINDEX order, walked from first to last.
  size_t engineRows = 0, sqliteRows = 0, engineBytes = 0, sqliteBytes = 0;
  // The cursor, index and filter are set up inside the timed work, so their cost counts toward the
  // engine's walk.
  engineMs = timed([&] {
    Cursor view(calls);
    check(view.setIndex("DCALLINDEX"), "index");
    view.setFilter(compile(calls, kOpenCalls));
    for (bool ok = view.first(); ok; ok = view.next()) {
      ++engineRows;
      engineBytes += recordBytes(view.record());
    }
  });
  // Preparing is not timed; the reset after the loop lets the statement run again.
  sqlite3_stmt* openCalls = prepare(db, kOpenCallsSql);
  sqliteMs = timed([&] {
    while (sqlite3_step(openCalls) == SQLITE_ROW) {
      ++sqliteRows;
      sqliteBytes += readColumns(openCalls);
    }
    sqlite3_reset(openCalls);
  });
  if (engineRows != sqliteRows) fail("the open-calls views differ");
  report("open_calls_view_walk", engineMs, sqliteMs);
  std::printf("  %zu rows\n", engineRows);

  // 3. The open-follow-up count made before every post: the table has changed since the
  //    last count each time, so each one starts without a cached answer.
  const int counts = 20;
  uint32_t engineCount = 0;
  int sqliteCount = 0;
  // Each count first gets a newly compiled filter, so no count can reuse one left by the previous
  // count.
  Cursor followUps(calls);
  check(followUps.setIndex("DCALLINDEX"), "index");
  followUps.setFilter(compile(calls, kOpenFollowUps));
  engineMs = timed([&] {
    for (int i = 0; i < counts; ++i) {
      followUps.setFilter(compile(calls, kOpenFollowUps));
      engineCount = followUps.count();
    }
  });
  sqlite3_stmt* countSql = prepare(db, "SELECT count(*) FROM calls WHERE DStatus = 'Open' AND DCtype = 'F'");
  sqliteMs = timed([&] {
    for (int i = 0; i < counts; ++i) {
      // count(*) returns exactly one row, so the step result is read without being checked.
      sqlite3_step(countSql);
      sqliteCount = sqlite3_column_int(countSql, 0);
      sqlite3_reset(countSql);
    }
  });
  if (static_cast<int>(engineCount) != sqliteCount) fail("the open-follow-up counts differ");
  report("count_open_followups_x20", engineMs, sqliteMs);
  std::printf("  %u open follow-ups\n", engineCount);

  // 4. Seeks on FNAME, a tenth of them for names that are not there.
  std::vector<std::string> wanted;
  // Every tenth name (i % 10 == 9) is a "Nobody" name, which no caller has, giving 100 misses
  // among 1000 seeks; the rest are drawn from the loaded names.
  for (int i = 0; i < 1000; ++i)
    wanted.push_back(i % 10 == 9 ? "Nobody " + std::to_string(i) : callerNames[content.random() % callerNames.size()]);
  int engineFound = 0, sqliteFound = 0;
  Cursor callers(names);
  check(callers.setIndex("FNAME"), "index");
  engineMs = timed([&] {
    for (const std::string& name : wanted)
      if (callers.seek({Value(name)})) engineFound += recordBytes(callers.record()) > 0;
  });
  // LIMIT 1 returns at most one row, the first match, as a seek lands on one.
  sqlite3_stmt* seekSql = prepare(db, "SELECT * FROM name WHERE FName = ? ORDER BY FName LIMIT 1");
  sqliteMs = timed([&] {
    for (const std::string& name : wanted) {
      sqlite3_bind_text(seekSql, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(seekSql) == SQLITE_ROW) sqliteFound += readColumns(seekSql) > 0;
      sqlite3_reset(seekSql);
    }
  });
  if (engineFound != sqliteFound) fail("the seeks differ");
  report("seek_fname_1000", engineMs, sqliteMs);

  // 5. Edit and post existing rows with a changed memo (the row lock from edit to post).
  const int edits = 200;
  std::vector<std::pair<RowId, int32_t>> targets;  // engine row and its Dseq
  {
    Cursor all(calls);
    const int seqField = data.field(data.calls, "Dseq");
    // The first pass takes about one row in 400 in table order; with 110000 rows that is about 275
    // candidates, so it usually fills the 200 alone.
    for (bool ok = all.first(); ok && targets.size() < static_cast<size_t>(edits); ok = all.next())
      if (content.between(1, 400) == 1) targets.emplace_back(*all.current(), all.record()[seqField].integer());
    // Tops up from the start of the table, which can pick rows the first pass already took.
    for (bool ok = all.first(); ok && targets.size() < static_cast<size_t>(edits); ok = all.next())
      targets.emplace_back(*all.current(), all.record()[seqField].integer());
  }
  sqlite3_stmt* editSql = prepare(db, "UPDATE calls SET DDetails = ? WHERE Dseq = ?");
  engineMs = sqliteMs = 0;
  for (size_t i = 0; i < targets.size(); ++i) {  // in turns, as the appends
    auto [row, seq] = targets[i];
    // The memo is made outside both timings, and the same text goes to both engines.
    const std::string text = content.memo(150, 450) + " edit " + std::to_string(i);
    engineMs += timed([&] {
      // Sync, lock, read, update and unlock are all charged to the engine, against one autocommit
      // UPDATE for SQLite.
      check(calls.sync(), "sync");
      check(calls.lockRow(row), "lock");
      auto rec = calls.read(row);
      check(rec.status(), "read");
      (*rec)[detailsField] = Value(text);
      check(calls.update(row, *rec), "update");
      calls.unlockRow(row);
    });
    sqliteMs += timed([&] {
      sqlite3_bind_text(editSql, 1, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(editSql, 2, seq);
      checkSql(sqlite3_step(editSql), db, "update");
      sqlite3_reset(editSql);
    });
  }
  report("edit_post_memo_200", engineMs, sqliteMs);

  // 6. Refresh the open-calls view after another process changed one row: re-read the
  //    current row and the screenful of rows that a grid shows from it.
  const int refreshes = 50, screen = 30;
  Cursor view(calls);
  check(view.setIndex("DCALLINDEX"), "index");
  view.setFilter(compile(calls, kOpenCalls));
  std::vector<std::pair<RowId, int32_t>> viewRows;
  {
    const int seqField = data.field(data.calls, "Dseq");
    // Collects the row id and Dseq of every row in the view before any refresh, so a refresh
    // target can be picked at random.
    for (bool ok = view.first(); ok; ok = view.next()) viewRows.emplace_back(*view.current(), view.record()[seqField].integer());
  }
  double engineTotal = 0, sqliteTotal = 0;
  sqlite3_stmt* screenSql = prepare(
      db,
      "SELECT * FROM calls WHERE DStatus = 'Open' AND DCtype = 'C' AND (DUser, Dcnumber, Dcpointer, Dseq) >= "
      "(SELECT DUser, Dcnumber, Dcpointer, Dseq FROM calls WHERE Dseq = ?) "
      "ORDER BY DUser, Dcnumber, Dcpointer, Dseq LIMIT ?");
  for (int i = 0; i < refreshes; ++i) {
    auto [row, seq] = viewRows[content.random() % viewRows.size()];
    // The view is placed on the row before the child changes it, so the refresh has to read the
    // changed row.
    view.moveTo(row);
    // Each change runs untimed and is finished before timing starts.
    other.change('E', row);
    engineTotal += timed([&] {
      check(view.refresh(), "refresh");
      engineBytes = recordBytes(view.record());
      // Reads the current row and up to 29 more, stopping early at the end of the view.
      for (int k = 1; k < screen && view.next(); ++k) engineBytes += recordBytes(view.record());
    });
    other.change('S', seq);
    sqliteTotal += timed([&] {
      sqlite3_bind_int(screenSql, 1, seq);
      sqlite3_bind_int(screenSql, 2, screen);
      while (sqlite3_step(screenSql) == SQLITE_ROW) sqliteBytes += readColumns(screenSql);
      sqlite3_reset(screenSql);
    });
  }
  report("refresh_after_other_change_50", engineTotal, sqliteTotal);

  // Stopping the child comes before the parent's statements are finalized and its connection
  // closed.
  other.stop();
  for (sqlite3_stmt* st : {insertCall, insertName, openCalls, countSql, seekSql, editSql, screenSql})
    sqlite3_finalize(st);
  sqlite3_close(db);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes.
  std::printf("peak_memory_mb=%.1f (both engines in one process)\n", usage.ru_maxrss / 1024.0);
  // The folder is deleted unless --keep was given, even when --dir named it.
  if (!opt.keep) fs::remove_all(opt.dir);
  return 0;
}
