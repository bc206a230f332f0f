// Times the callers import: a tab-separated file of 10,000 callers (quoted texts, memos
// with line breaks) read and appended to an empty name.adt through a table component,
// every field mapped by name, as the import wizard does it. Prints
//   op=import_10000 ours_ms=X
// Usage: import_bench [work folder] [records]  (default: a temporary folder in the
// current one, 10000). Run it on the disk a data folder would live on: on tmpfs every
// sync is free.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "calllog/tables.h"
#include "dataset/connection.h"
#include "exchange/delimitedtext.h"
#include "exchange/tableexchange.h"

using namespace velmor;

namespace {

QByteArray callersFile(int records) {
  QString text = "FName\tFCompany\tFAddress1\tFphone1\tFemail\tFNotes\tFCurrcust\r\n";
  for (int i = 0; i < records; ++i) {
    text += QStringLiteral("\"Caller %1\"\t\"Firm %2\"\t\"%3 Main St\"\t\"555-%4\"\t\"c%1@example.com\"\t"
                           "\"Called about order %1.\r\nPlease ring back.\"\t%5\r\n")
                .arg(i).arg(i % 97).arg(i % 500).arg(i % 10000, 4, 10, QChar('0'))
                .arg(i % 3 ? "False" : "True");
  }
  return text.toLatin1();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  QTemporaryDir scratch(QDir::currentPath() + "/velmor-import-XXXXXX");
  const QString folder = args.size() > 1 ? args[1] : scratch.path();
  const int records = args.size() > 2 ? args[2].toInt() : 10000;
  QDir().mkpath(folder);
  QFile::remove(folder + "/name.adt");
  QFile::remove(folder + "/name.adm");
  QFile::remove(folder + "/name.adi");
  if (!table::Table::create((folder + "/name.adt").toStdString(), calllog::namesTable())) return 1;

  data::Connection connection;
  connection.setConnectPath(folder);
  data::TableComponent callers(connection, "dbname");
  callers.setTableName("name.adt");
  callers.setIndexName("FNAME");
  callers.setOnNewRecord([](data::TableComponent& t) { t.fieldByName("FCurrcust").setAsBoolean(false); });
  callers.open();

  exchange::TextOptions text;
  text.qualifier = '"';
  text.titleLine = true;
  const QByteArray bytes = callersFile(records);
  QElapsedTimer timer;
  timer.start();
  const exchange::SourceRecords source = exchange::readDelimitedText(bytes, text);
  const exchange::ImportResult result =
      exchange::appendRecords(callers, source, exchange::mappingByName(callers, source.columnNames), {});
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  if (result.failure || result.imported != records || callers.recordCount() != records) {
    std::fprintf(stderr, "import failed after %d records\n", result.imported);
    return 1;
  }
  std::printf("op=import_%d ours_ms=%.1f\n", records, ms);
  return 0;
}
