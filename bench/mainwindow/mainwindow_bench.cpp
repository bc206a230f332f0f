// Times velmorcall's main window on a data folder of many calls: its set-up (tables
// opened, the open calls shown with the last one current, the open follow-ups counted)
// and each of the six view switches, inside the process. Each is set against the
// engine's own walk of the same filter in the same run (for the set-up, the walks of its
// two filters: the open calls and the open follow-ups). The window must cost no more
// than a few walks: its grid reads about two screens of a view, never every row.
//
// Usage: mainwindow_bench [--calls N] [--keep DIR]
//   --calls N   rows in calls.adt (default 100000): calls and their follow-ups
//   --keep DIR  lay the folder out in DIR and leave it there (for looking at the window)
//   --folder DIR  use the folder a --keep run left in DIR instead of laying one out
// Prints "op=NAME window_ms=X engine_ms=Y ratio=R" per operation, then the peak memory of
// the window's process (the folder is laid out and the engine walks run in children).
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "calllog/tables.h"
#include "core/messages.h"
#include "program.h"
#include "table/table.h"
#include "udm.h"
#include "umain.h"

using namespace velmor;

// Loading the folder is not timed; while it runs the engine's syncs return at once
// (this executable's definitions take the place of the C library's).
static bool gSyncs = true;
extern "C" int fdatasync(int fd) {
  return gSyncs ? static_cast<int>(syscall(SYS_fdatasync, fd)) : 0;
}
extern "C" int fsync(int fd) { return gSyncs ? static_cast<int>(syscall(SYS_fsync, fd)) : 0; }

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "mainwindow_bench: %s\n", what.c_str());
  std::exit(1);
}

const char* const kUsers[] = {"Alice Morgan", "Brian Kell", "Carla Diaz"};
const char* const kNames[] = {"Adams", "Baker", "Clarke", "Dunmore", "Ellis", "Fowler", "Grant", "Hughes"};
const char* const kCompanies[] = {"Northwind Supply", "Harbor Tools", "Cedar Clinic", "Bluefin Foods"};
const char* const kTasks[] = {"Support", "Sales", "Billing"};
const char* const kRegarding[] = {"Invoice question", "Repair pending", "Quote for service",
                                  "Order shipped late", "Account update"};

// Every third call gets two follow-ups; calls mostly open, every third completed, a few
// with a status code of their own; follow-ups open and completed by turns.
void makeFolder(const std::string& folder, int rows) {
  if (auto s = calllog::createDataFolder(folder); !s.isOk()) fail(s.message());
  auto opened = table::Table::open(folder + "/calls.adt");
  if (!opened) fail(opened.status().message());
  table::Table& calls = **opened;
  const auto& fields = calllog::callsTable().fields;
  auto status = [](const char* type, int number, int n) {
    if (*type == 'F') return n % 2 ? "Open" : "Completed";
    return number % 3 == 0 ? "Completed" : number % 10 == 0 ? "Waiting" : "Open";
  };
  int number = 0;
  uint32_t seq = 0;
  auto append = [&](const char* type, int callNumber, int pointer, bool followup, int n) {
    std::map<std::string, table::Value> v = {
        {"DUser", kUsers[callNumber % 3]},
        {"Dcnumber", int32_t(callNumber)},
        {"Dcpointer", int32_t(pointer)},
        {"Dctype", type},
        {"DFollowup", followup},
        {"DStatus", status(type, callNumber, n)},
        {"DDate", table::dateFromYmd(2016, 1 + n % 12, 1 + n % 28)},
        {"DTime", table::Time{(8 * 3600 + n * 977 % 36000) * 1000}},
        {"DTask", kTasks[n % 3]},
        {"DName", kNames[n % 8]},
        {"DCompany", kCompanies[n % 4]},
        {"Dphone1", "555-01" + std::to_string(n % 10) + "-" + std::to_string(1000 + n % 9000)},
        {"DExt1", std::to_string(100 + n % 50)},
        {"DRegarding", kRegarding[n % 5]},
        {"DDetails", "Customer called about " + std::string(kRegarding[n % 5]) + "; details follow."}};
    table::Record row;
    for (const auto& f : fields) {
      auto it = v.find(f.name);
      row.push_back(it == v.end() ? table::Value() : it->second);
    }
    auto id = calls.append(row);
    if (!id) fail(id.status().message());
    return ++seq;
  };
  for (int n = 0; n < rows;) {
    ++number;
    const bool withFollowUps = number % 3 == 0 && rows - n >= 3;
    const uint32_t callSeq = append("C", number, 0, withFollowUps, n++);
    if (!withFollowUps) continue;
    append("F", number, int(callSeq), false, n++);
    append("F", number, int(callSeq), false, n++);
  }
}

double timedMs(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1e6;
}

// Runs `work` in a child process and returns the figure it hands back, so that what the
// work allocates never counts in this process's peak memory (which is the window's).
double inChild(const std::function<double()>& work) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) fail("pipe failed");
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) fail("fork failed");
  if (pid == 0) {
    close(pipeFds[0]);
    const double figure = work();
    if (write(pipeFds[1], &figure, sizeof figure) != sizeof figure) _exit(2);
    _exit(0);
  }
  close(pipeFds[1]);
  double figure = 0;
  const bool got = read(pipeFds[0], &figure, sizeof figure) == sizeof figure;
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("the child process failed");
  return figure;
}

// The engine's own walk of a filter over calls.adt in the calls cursor's index order.
double engineWalkHere(const std::string& folder, const std::string& expression) {
  auto opened = table::Table::open(folder + "/calls.adt");
  if (!opened) fail(opened.status().message());
  table::Table& calls = **opened;
  return timedMs([&] {
    table::Cursor cursor(calls);
    if (auto s = cursor.setIndex("DCALLINDEX"); !s.isOk()) fail(s.message());
    auto filter = table::Filter::compile(expression, calls.fields(), table::DateOrder::MonthFirst);
    if (!filter) fail(filter.status().message());
    cursor.setFilter(*filter);
    volatile uint32_t rows = 0;
    for (bool more = cursor.first(); more; more = cursor.next()) rows = rows + 1;
  });
}

double engineWalk(const std::string& folder, const std::string& expression) {
  return inChild([&] { return engineWalkHere(folder, expression); });
}

void report(const char* op, double windowMs, double engineMs) {
  std::printf("op=%s window_ms=%.2f engine_ms=%.2f ratio=%.2f\n", op, windowMs, engineMs,
              engineMs > 0 ? windowMs / engineMs : 0.0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  int rows = 100000;
  std::string keep, existing;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--calls") && i + 1 < argc) rows = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--keep") && i + 1 < argc) keep = argv[++i];
    else if (!std::strcmp(argv[i], "--folder") && i + 1 < argc) existing = argv[++i];
    else fail(std::string("unknown argument ") + argv[i]);
  }
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quorrin");
  QTemporaryDir work;
  const std::string folder = !existing.empty() ? existing : keep.empty() ? work.path().toStdString() + "/data" : keep;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.path());
  Messages::setScripted(true);

  if (existing.empty())
    inChild([&] {
      gSyncs = false;
      makeFolder(folder, rows);
      return 0.0;
    });
  std::printf("calls=%d folder=%s\n", rows, folder.c_str());
  if (!keep.empty()) return 0;

  const std::string openCalls = "DStatus = \"Open\" .AND. DCtype = \"C\"";
  const std::string openFollowUps = "DStatus = \"Open\" .AND. DCtype = \"F\"";
  createApplicationObjects();
  dm->AdsConnection1.setConnectPath(QString::fromStdString(folder));
  const double setupMs = timedMs([] {
    fmmain->show();
    QApplication::processEvents();
  });
  report("setup", setupMs, engineWalk(folder, openCalls) + engineWalk(folder, openFollowUps));

  struct View {
    const char* op;
    QAction* item;
    const char* filter;
  } views[] = {
      {"completed_calls", fmmain->DisplayCompletedCalls1, "DStatus = \"Completed\" .AND. DCtype = \"C\""},
      {"all_calls", fmmain->DisplayAllCalls1, "DCtype = \"C\""},
      {"open_follow_ups", fmmain->OpenFollowUps1, "DStatus = \"Open\" .AND. DCtype = \"F\""},
      {"completed_follow_ups", fmmain->DisplayCompletedFollowUps1,
       "DStatus = \"Completed\" .AND. DCtype = \"F\""},
      {"all_follow_ups", fmmain->DisplayAllFollowUps1, "DCtype = \"F\""},
      {"open_calls", fmmain->DisplayOpenCalls1, "DStatus = \"Open\" .AND. DCtype = \"C\""},
  };
  for (const View& v : views) {
    const double windowMs = timedMs([&] {
      v.item->trigger();
      QApplication::processEvents();
    });
    report(v.op, windowMs, engineWalk(folder, v.filter));
  }
  if (!Messages::shownTexts().isEmpty())
    fail("a message box came up: " + Messages::shownTexts().join(" | ").toStdString());

  destroyApplicationObjects();
  // The loading and the engine's walks ran in child processes: this is the window's own.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak_memory_kb=%ld\n", usage.ru_maxrss);
  return 0;
}
