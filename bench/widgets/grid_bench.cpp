// The data-aware grid on a large view: the time to show its first screen, to follow the
// cursor to the view's far end and to read further rows as it scrolls, against reading
// every row of the view once (what a grid that loads the whole view would pay first).
//
// Usage: grid_bench [--rows N] [--dir DIR]   (default 100000 rows, a temporary folder)
// Prints one line per step: "step=NAME ms=X rows_held=Y".
#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

#include "dataset/connection.h"
#include "dataset/datasource.h"
#include "dataset/tablecomponent.h"
#include "dataset/viewreader.h"
#include "table/table.h"
#include "widgets/dbgrid.h"

// Loading is not timed: its appends skip the syncs (the executable's definitions take
// the place of the C library's). Everything timed only reads.
static bool gSyncs = true;
extern "C" int fdatasync(int fd) { return gSyncs ? int(syscall(SYS_fdatasync, fd)) : 0; }
extern "C" int fsync(int fd) { return gSyncs ? int(syscall(SYS_fsync, fd)) : 0; }

namespace {

using namespace velmor;
using table::FieldType;

void load(const QString& path, int rows) {
  const table::TableDef def{{{"Seq", FieldType::AutoInc, 0},
                             {"DName", FieldType::Character, 40},
                             {"DRegarding", FieldType::Character, 40},
                             {"DStatus", FieldType::Character, 10},
                             {"DDetails", FieldType::Memo, 0}},
                            {{"DSEQ", {"Seq"}}, {"DSTATUS", {"DStatus"}}}};
  if (!table::Table::create(path.toStdString(), def).isOk()) std::exit(1);
  auto t = table::Table::open(path.toStdString());
  if (!t.isOk()) std::exit(1);
  gSyncs = false;
  static const char* statuses[] = {"Open", "Completed", "Completed", "Waiting"};
  for (int i = 0; i < rows; ++i) {
    const std::string n = std::to_string(i);
    (*t)->append({table::Value(), "Caller " + n, "About item " + n, statuses[i % 4],
                  "Details of call " + n + ", which ran a little long."});
  }
  gSyncs = true;
}

double timed(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  QApplication::processEvents();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int rows = 100000;
  QString dir;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--rows")) rows = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--dir")) dir = QString::fromLocal8Bit(argv[i + 1]);
  }
  QTemporaryDir temp;
  if (dir.isEmpty()) dir = temp.path();
  load(dir + "/calls.adt", rows);

  data::Connection connection;
  connection.setConnectPath(dir);
  data::TableComponent calls(connection, "dbcalls");
  calls.setTableName("calls.adt");
  calls.setIndexName("DSEQ");
  calls.setFilter("DStatus <> 'Waiting'");  // a view, not the whole table
  calls.open();
  data::DataSource source(&calls);

  DbGrid grid;
  grid.resize(685, 177);
  grid.setColumns({{"From/To", "DName", 132}, {"Regarding", "DRegarding", 215},
                   {"Details", "DDetails", 231}, {"Status", "DStatus", 36}});
  auto report = [&](const char* step, double ms) {
    std::printf("step=%s ms=%.1f rows_held=%d\n", step, ms, grid.gridModel()->rowCount());
  };
  report("first_screen", timed([&] {
           grid.bind(&source);
           grid.show();
         }));
  report("sorted_by_status_descending", timed([&] { grid.setIndexOrder("DSTATUS", true, 3); }));
  report("cursor_to_last_row", timed([&] { calls.last(); }));
  report("scroll_up_20_screens", timed([&] {
           for (int i = 0; i < 20; ++i) grid.gridModel()->fetchBackward();
         }));
  int walked = 0;
  report("every_row_of_the_view_once", timed([&] {
           auto reader = calls.createViewReader();
           for (bool more = reader->first(); more; more = reader->next()) ++walked;
         }));
  std::printf("view_rows=%d table_rows=%d\n", walked, rows);
  return 0;
}
