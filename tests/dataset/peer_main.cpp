// A second workstation for the data-set tests: another process on the same data folder.
//   dataset_peer <folder> append <call number> <status>   posts a new calls row
//   dataset_peer <folder> hold <call number>              edits (locks) the first row
//       of that number, prints "holding", waits for a line on stdin, then cancels
// Exit code 0 on success; an error's text goes to stderr with exit code 1.
#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

#include "core/errors.h"
#include "dataset/connection.h"
#include "dataset/tablecomponent.h"

using velmor::data::Connection;
using velmor::data::TableComponent;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4) {
    std::cerr << "usage: dataset_peer <folder> append <number> <status> | hold <number>\n";
    return 2;
  }
  try {
    Connection connection;
    connection.setConnectPath(args[1]);
    TableComponent calls(connection, "peer");
    calls.setTableName("calls.adt");
    calls.setIndexName("DCNUMBER");
    calls.open();
    if (args[2] == "append" && args.size() >= 5) {
      calls.insert();
      calls.fieldByName("Dcnumber").setAsInteger(args[3].toInt());
      calls.fieldByName("DStatus").setAsString(args[4]);
      calls.fieldByName("Dctype").setAsString("C");
      calls.post();
      return 0;
    }
    if (args[2] == "hold") {
      if (!calls.seek({args[3].toInt()})) throw velmor::DatabaseError("no call " + args[3].toStdString());
      calls.edit();
      std::cout << "holding" << std::endl;
      std::string line;
      std::getline(std::cin, line);
      calls.cancel();
      return 0;
    }
    std::cerr << "unknown command\n";
    return 2;
  } catch (const velmor::Error& e) {
    std::cerr << e.text() << "\n";
    return 1;
  }
}
