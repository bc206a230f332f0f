#pragma once
// A data folder in a temporary directory with a calls table and a follow-up table made
// through the engine's create call, a connection on it, and verbs to put rows in and
// read them back without a component.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "dataset/connection.h"
#include "dataset/tablecomponent.h"
#include "table/table.h"

namespace velmor::data::testing {

// calls.adt: DUser c30, Dcnumber int, Dseq autoinc, Dctype c1, DFollowup logical,
// DStatus c10, DDate date, DTime time, DName c40, DPhone1 c20, DDetails memo;
// indexes DCNUMBER (Dcnumber, Dseq), DNAME (DName), DSTATUS (DStatus).
// folu.adt: jcseq int, jseq autoinc, jstatus c10; index JCSEQ (jcseq).
table::TableDef callsDef();
table::TableDef foluDef();

class DataFolder {
 public:
  DataFolder();
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }
  Connection& connection() { return connection_; }

  // A component over calls.adt (the field list of callsDef), not yet open.
  std::unique_ptr<TableComponent> calls(const QString& name = "dbcalls", const QString& index = "DCNUMBER",
                                        const QString& filter = {});
  std::unique_ptr<TableComponent> folu(const QString& name = "dbfolu");

  // Appends a call row through the engine: number, status, type, name, date.
  void addCall(int number, const QString& status = "Open", const QString& type = "C",
               const QString& name = {}, table::Date date = {});
  void addFolu(int callSeq, const QString& status = "Open");
  // The values of one field of every stored calls row, in DCNUMBER order.
  QStringList storedCalls(const QString& field = "Dcnumber");
  int storedCallCount();

 private:
  QTemporaryDir dir_;
  Connection connection_;
};

// Reads a field of the component's current row as text.
QString text(TableComponent& table, const QString& field);
// Walks the component from first to eof and returns one field of every row.
QStringList column(TableComponent& table, const QString& field);

}  // namespace velmor::data::testing
