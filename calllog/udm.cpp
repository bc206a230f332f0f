/*
 * Builds the data module: fourteen table components on one connection, each defined with a file,
 * its field definitions, an index and optionally a filter, then given its event handlers. New call
 * and caller rows get default field values, and each update of the calls data source counts the
 * follow-ups cursor into the main window's label. The constructor defines the tables before
 * binding their events; the destructor closes every table before it disconnects.
 */
#include "udm.h"

#include "calllog/tables.h"
#include "umain.h"

// The single data-module instance; null until it is constructed.
Tdm* dm = nullptr;

using velmor::data::ClientSettings;

QString openFollowUpsText(int count) {
  // With a count of 3 the text is "3  Open Follow Up(s)", with two spaces after the number.
  return QString::number(count) + QStringLiteral("  Open Follow Up(s)");
}

Tdm::Tdm(QObject* parent) : QObject(parent), AdsSettings(ClientSettings::instance()) {
  setObjectName("dm");
  AdsSettings.setDateFormat("MM/dd/ccyy");
  defineTables();
  bindEvents();
}

Tdm::~Tdm() {
  // Every table closes before the connection they share is dropped.
  for (TableComponent* t : tables()) t->close();
  AdsConnection1.disconnect();
}

std::vector<TableComponent*> Tdm::tables() {
  // Fourteen components over eleven files: calls.adt and name.adt each back several cursors.
  return {&dbcalls, &dbwrkfollowups, &dbstat,  &dbregs,  &dbname,  &dbnamesbyCompany,
          &dbnamesbyPhone, &dbresp, &dbtask, &dbusers, &dbfolu, &dbsys, &dbareac, &dbmask};
}

namespace {

void define(TableComponent& table, const char* file, const char* index,
            const QString& filter = {}) {
  table.setTableName(file);
  table.setFieldDefs(velmor::calllog::componentFields(file));
  table.setIndexName(index);
  if (!filter.isEmpty()) table.setFilter(filter);
}

}  // namespace

void Tdm::defineTables() {
  // dbcalls and dbwrkfollowups share calls.adt and its index but differ in filter: open rows
  // against follow-up rows.
  define(dbcalls, "calls.adt", "DCALLINDEX", "DStatus = 'Open'");
  define(dbwrkfollowups, "calls.adt", "DCALLINDEX", "Dctype = 'F'");
  define(dbstat, "stat.adt", "");
  define(dbregs, "regs.adt", "RREGARDING");
  define(dbname, "name.adt", "FNAME");
  define(dbnamesbyCompany, "name.adt", "FCOMPANY");
  define(dbnamesbyPhone, "name.adt", "FPHONE");
  define(dbresp, "resp.adt", "RRESP");
  define(dbtask, "task.adt", "TTASK");
  define(dbusers, "users.adt", "");
  define(dbfolu, "folu.adt", "JCSEQ");
  define(dbsys, "sys.adt", "");
  define(dbareac, "areac.adt", "AAC");
  define(dbmask, "nomask.adt", "");
  // Ties dbfolu to the current row of dscalls through the Dseq field.
  dbfolu.setMasterLink(&dscalls, "Dseq");
}

void Tdm::bindEvents() {
  dbcalls.setOnNewRecord([this](TableComponent& t) { dbcallsNewRecord(t); });
  dbname.setOnNewRecord([this](TableComponent& t) { dbnameNewRecord(t); });
  // The three name cursors share one handler.
  dbnamesbyCompany.setOnNewRecord([this](TableComponent& t) { dbnameNewRecord(t); });
  dbnamesbyPhone.setOnNewRecord([this](TableComponent& t) { dbnameNewRecord(t); });
  dscalls.setOnUpdateData([this](DataSource& s) { dscallsUpdateData(s); });
}

void Tdm::dbcallsNewRecord(TableComponent&) {
  // A new call row gets values that match dbcalls' own open filter: an open call with no
  // follow-up.
  dbcalls.fieldByName("DStatus").setAsString("Open");
  dbcalls.fieldByName("Dctype").setAsString("C");
  dbcalls.fieldByName("DFollowup").setAsBoolean(false);
}

void Tdm::dbnameNewRecord(TableComponent&) {
  // The event is shared by the three caller cursors; only the one in use gets the default.
  dbname.fieldByName("FCurrcust").setAsBoolean(false);
}

void Tdm::dscallsUpdateData(DataSource&) {
  // Counted before the row is written: a row being posted counts as it was stored.
  // The count of the cursor's view is the walk from its first row to its end.
  dbwrkfollowups.first();
  const int count = dbwrkfollowups.recordCount();
  if (fmmain) fmmain->lblnofollowups->setText(openFollowUpsText(count));
}
