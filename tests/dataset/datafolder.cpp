/*
 * Builds a throwaway data folder for the dataset tests. The constructor creates calls.adt and
 * folu.adt in a temporary directory through table::Table::create, then points the connection at
 * that directory with setConnectPath, so no ads.ini is needed. The calls and folu factories return
 * closed components built on that connection, each set up with its table name, the matching field
 * list and an index. Rows are written straight through the table engine by the file-local append,
 * which opens the file again for every row and never touches a component. storedCalls reads rows
 * back through a new, unfiltered component.
 */
#include "datafolder.h"

#include <gtest/gtest.h>

#include <QDir>

namespace velmor::data::testing {

using table::FieldDef;
using table::FieldType;

// The field order matters to the tests, which reach fields by position: index 1 is Dcnumber and
// index 9 is DPhone1. The total of 11 is checked against fieldCount. DCNUMBER sorts on Dcnumber
// and then the autoincrement Dseq, so calls with the same number come out in the order they were
// appended.
table::TableDef callsDef() {
  return {{{"DUser", FieldType::Character, 30},
           {"Dcnumber", FieldType::Integer, 0},
           {"Dseq", FieldType::AutoInc, 0},
           {"Dctype", FieldType::Character, 1},
           {"DFollowup", FieldType::Logical, 0},
           {"DStatus", FieldType::Character, 10},
           {"DDate", FieldType::Date, 0},
           {"DTime", FieldType::Time, 0},
           {"DName", FieldType::Character, 40},
           {"DPhone1", FieldType::Character, 20},
           {"DDetails", FieldType::Memo, 0}},
          {{"DCNUMBER", {"Dcnumber", "Dseq"}}, {"DNAME", {"DName"}}, {"DSTATUS", {"DStatus"}}}};
}

table::TableDef foluDef() {
  return {{{"jcseq", FieldType::Integer, 0}, {"jseq", FieldType::AutoInc, 0}, {"jstatus", FieldType::Character, 10}},
          {{"JCSEQ", {"jcseq"}}}};
}

DataFolder::DataFolder() {
  // EXPECT rather than ASSERT: a failed create is reported, but construction goes on.
  EXPECT_TRUE(table::Table::create(file("calls.adt").toStdString(), callsDef()).isOk());
  EXPECT_TRUE(table::Table::create(file("folu.adt").toStdString(), foluDef()).isOk());
  // A fixed data folder replaces the ads.ini alias, so the tests never depend on an ads.ini being
  // found.
  connection_.setConnectPath(path());
}

std::unique_ptr<TableComponent> DataFolder::calls(const QString& name, const QString& index,
                                                  const QString& filter) {
  auto t = std::make_unique<TableComponent>(connection_, name);
  t->setTableName("calls.adt");
  // Uses the field list from callsDef so the check at open passes. A test may replace it
  // afterwards.
  t->setFieldDefs(callsDef().fields);
  t->setIndexName(index);
  t->setFilter(filter);
  return t;
}

std::unique_ptr<TableComponent> DataFolder::folu(const QString& name) {
  auto t = std::make_unique<TableComponent>(connection_, name);
  t->setTableName("folu.adt");
  t->setFieldDefs(foluDef().fields);
  t->setIndexName("JCSEQ");
  return t;
}

namespace {

// The record is sized to the file's field count, so any field not named in values keeps a
// default-constructed Value. An ASSERT failure returns only from append, not from the calling
// test.
void append(const QString& path, const std::vector<std::pair<const char*, table::Value>>& values) {
  auto opened = table::Table::open(path.toStdString());
  ASSERT_TRUE(opened.isOk()) << opened.status().message();
  table::Table& t = *opened.value();
  table::Record record(t.fields().size());
  for (const auto& [name, value] : values) record[t.fieldIndex(name)] = value;
  auto appended = t.append(record);
  ASSERT_TRUE(appended.isOk()) << appended.status().message();
}

}  // namespace

// An empty name or a date whose day is 0 is stored as a null Value, not as empty text or a zero
// date.
void DataFolder::addCall(int number, const QString& status, const QString& type, const QString& name,
                         table::Date date) {
  append(file("calls.adt"), {{"Dcnumber", table::Value(int32_t(number))},
                             {"DStatus", table::Value(status.toStdString())},
                             {"Dctype", table::Value(type.toStdString())},
                             {"DName", name.isEmpty() ? table::Value() : table::Value(name.toStdString())},
                             {"DDate", date.day ? table::Value(date) : table::Value()}});
}

void DataFolder::addFolu(int callSeq, const QString& status) {
  append(file("folu.adt"), {{"jcseq", table::Value(int32_t(callSeq))}, {"jstatus", table::Value(status.toStdString())}});
}

// A new component, unfiltered and ordered by DCNUMBER, so it sees every stored row whatever the
// test's own component shows.
QStringList DataFolder::storedCalls(const QString& field) {
  auto reader = calls("reader");
  reader->open();
  return column(*reader, field);
}

int DataFolder::storedCallCount() { return static_cast<int>(storedCalls().size()); }

QString text(TableComponent& table, const QString& field) { return table.fieldByName(field).asString(); }

// The component itself is moved and ends at eof. The cap lets a cursor that never reaches eof end
// the test instead of hanging it; the list then holds 10001 entries.
QStringList column(TableComponent& table, const QString& field) {
  QStringList values;
  for (table.first(); !table.eof(); table.next()) {
    values << text(table, field);
    if (values.size() > 10000) break;  // a cursor that never reaches its end
  }
  return values;
}

}  // namespace velmor::data::testing
