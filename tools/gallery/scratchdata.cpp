/*
 * Builds the gallery's scratch tables in the temporary folder and opens them behind the four data
 * sources. The constructor first writes every table file and its rows through fill(), then points
 * the connection at the folder and opens each table with open(), which keeps the components in
 * tables_. check() turns any failed status from creating, opening or appending into a
 * velmor::Error, so a failure while making the tables aborts construction with an exception.
 */
#include "scratchdata.h"

#include <QDate>
#include <QTime>

#include "core/errors.h"
#include "table/table.h"

namespace {

using velmor::table::FieldType;
using velmor::table::Value;

void check(const velmor::table::Status& s) {
  if (!s.isOk()) throw velmor::Error(s.message());
}

// Writes the table file from its definition, then opens it; the returned table is closed when
// fill() ends and its unique_ptr goes.
std::unique_ptr<velmor::table::Table> create(const QString& path, const velmor::table::TableDef& def) {
  check(velmor::table::Table::create(path.toStdString(), def));
  auto t = velmor::table::Table::open(path.toStdString());
  check(t.status());
  return std::move(t.value());
}

void fill(const QString& folder) {
  auto calls = create(folder + "/calls.adt",
                      {{{"Seq", FieldType::AutoInc, 0},
                        {"DDate", FieldType::Date, 0},
                        {"DTime", FieldType::Time, 0},
                        {"DTask", FieldType::Character, 30},
                        {"DName", FieldType::Character, 40},
                        {"DCompany", FieldType::Character, 40},
                        {"DPhone1", FieldType::Character, 20},
                        {"DExt1", FieldType::Character, 6},
                        {"DRegarding", FieldType::Character, 40},
                        {"DDetails", FieldType::Memo, 0},
                        {"DActions", FieldType::Memo, 0},
                        {"DFollowup", FieldType::Logical, 0},
                        {"DStatus", FieldType::Character, 20},
                        {"DCountry", FieldType::Character, 10}},
                       {{"DSEQ", {"Seq"}}, {"DSTATUS", {"DStatus"}}}});
  const char* names[] = {"Alice Carter", "Bruno Diaz", "Chen Wei", "Dora Ekwueme", "Evan Fox"};
  const char* companies[] = {"Carter Supplies", "Diaz & Sons", "Wei Imports", "Ekwueme Ltd", "Fox Media"};
  const char* regarding[] = {"Invoice question", "New order", "Delivery date",
                             "Product demonstration for the regional office", "Returns"};
  const char* statuses[] = {"Open", "Completed", "Waiting"};
  // Sixty rows, three per day: i / 3 moves the date on by one day every third row. The time starts
  // at 9:00 and steps 7 minutes, in milliseconds; for example i = 59 gives 540 + 413 = 953
  // minutes, 15:53.
  for (int i = 0; i < 60; ++i) {
    const QDate d = QDate(2026, 11, 2).addDays(i / 3);
    // Values follow the field order above, with an empty Value for the AutoInc Seq field. An
    // extension appears every fourth row, actions every third, follow-up every seventh, and CANADA
    // every fifth.
    check(calls->append({Value(), velmor::table::dateFromYmd(d.year(), d.month(), d.day()),
                         velmor::table::Time{(9 * 60 + i * 7) * 60 * 1000},
                         i % 2 ? "Support" : "Sales", names[i % 5], companies[i % 5],
                         QStringLiteral("555-%1-%2").arg(100 + i).arg(4000 + i * 3).toStdString(),
                         i % 4 ? "" : "12", regarding[i % 5],
                         "Called about the " + std::string(regarding[i % 5]) +
                             ".\r\nWill send the figures by mail.",
                         i % 3 ? "" : "Sent the price list.", i % 7 == 0, statuses[i % 3], i % 5 ? "USA" : "CANADA"})
              .status());
  }
  auto people = create(folder + "/name.adt", {{{"FName", FieldType::Character, 40},
                                               {"FCompany", FieldType::Character, 40}},
                                              {{"FNAME", {"FName"}}}});
  for (int i = 0; i < 5; ++i) check(people->append({names[i], companies[i]}).status());
  auto tasks = create(folder + "/task.adt", {{{"TTask", FieldType::Character, 30}}, {{"TTASK", {"TTask"}}}});
  for (const char* t : {"Sales", "Support", "Billing", "Shipping"}) check(tasks->append({t}).status());
  // The status list has no index, which is why the constructor opens it with an empty index name.
  auto stats = create(folder + "/stat.adt", {{{"SDesc", FieldType::Character, 20}}, {}});
  for (const char* s : statuses) check(stats->append({s}).status());
}

}  // namespace

ScratchData::ScratchData() {
  if (!dir_.isValid()) throw velmor::Error("No temporary folder for the scratch tables");
  fill(dir_.path());
  // The components are given only file names, so the connection must point at the folder before
  // any of them opens.
  connection_.setConnectPath(dir_.path());
  calls.setDataSet(open("dbcalls", "calls.adt", "DSEQ"));
  people.setDataSet(open("dbname", "name.adt", "FNAME"));
  tasks.setDataSet(open("dbtask", "task.adt", "TTASK"));
  statuses.setDataSet(open("dbstat", "stat.adt", ""));
}

velmor::data::TableComponent* ScratchData::open(const char* name, const char* file,
                                                const char* index) {
  auto t = std::make_unique<velmor::data::TableComponent>(connection_, name);
  t->setTableName(file);
  t->setIndexName(index);
  t->open();
  tables_.push_back(std::move(t));
  // The pointer stays valid as tables_ grows, since each component lives on the heap under its own
  // unique_ptr.
  return tables_.back().get();
}
