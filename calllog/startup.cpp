#include "startup.h"

#include <QApplication>
#include <QFileInfo>

#include "core/errors.h"
#include "core/messages.h"
#include "help/help.h"
#include "uAboutBox.h"
#include "udm.h"
#include "umain.h"

using velmor::Messages;

namespace {

QString helpFile;

// Opens a table unless it is open; a failure shows its message and leaves it closed.
void openGuarded(QWidget* window, TableComponent& table, const QString& message) {
  if (table.isActive()) return;
  try {
    table.open();
  } catch (const velmor::Error&) {
    Messages::information(window, message);
  }
}

// The data version as the System record holds it; a closed or empty table reads "".
QString dataVersion() {
  if (!dm->dbsys.isActive() || dm->dbsys.isEmpty()) return {};
  return dm->dbsys.fieldByName("qversion").asString();
}

// Step 2: a calls table of version 1.00 lacks DFDate, which makes its open fail.
void addFollowUpDateField(QWidget* window) {
  const bool wasOpen = dm->dbcalls.isActive();
  try {
    dm->dbcalls.open();
  } catch (const velmor::Error&) {
    Messages::information(window,
                          "Performing Conversion From Previous Version - Click OK to continue.");
    dm->AdsConnection1.restructure("calls.adt", "DFDate,date,4,", "", "");
    return;
  }
  if (!wasOpen) dm->dbcalls.close();
}

// Step 3: the field renames (letter case) and widths of the older versions.
void runFieldChanges() {
  auto& c = dm->AdsConnection1;
  c.restructure(dm->dbareac.tableName(), "", "", "aac,Aac,Char,4");
  c.restructure(dm->dbcalls.tableName(), "", "", "DPhone1,Dphone1,Char,20");
  c.restructure(dm->dbcalls.tableName(), "", "", "DPhone2,Dphone2,Char,20");
  c.restructure(dm->dbname.tableName(), "", "", "FPhone1,Fphone1,Char,20");
  c.restructure(dm->dbname.tableName(), "", "", "FPhone2,Fphone2,Char,20");
}

void openTheOtherTables(QWidget* w) {
  openGuarded(w, dm->dbmask, "Error opening Mask File");
  openGuarded(w, dm->dbareac, "Error opening Area Codes File");
  openGuarded(w, dm->dbcalls, "Error opening Calls File");
  openGuarded(w, dm->dbstat, "Error opening Stat File");
  openGuarded(w, dm->dbregs, "Error opening Regs File");
  openGuarded(w, dm->dbname, "Error opening Name File");
  openGuarded(w, dm->dbresp, "Error opening Resp File");
  openGuarded(w, dm->dbtask, "Error opening Task File");
  openGuarded(w, dm->dbusers, "Error opening Users File");
  openGuarded(w, dm->dbfolu, "Error opening Folu File");
  openGuarded(w, dm->dbwrkfollowups, "Error opening Work Follow Ups File");
}

// Step 5. On a closed System table edit() raises the closed-table error, which ends
// the set-up; on an empty one it starts the first row.
void recordCurrentVersion() {
  if (dataVersion() == kCurrentDataVersion) return;
  dm->dbsys.edit();
  dm->dbsys.fieldByName("qversion").setAsString(kCurrentDataVersion);
  if (dm->dbsys.modified()) dm->dbsys.post();
}

}  // namespace

void setApplicationHelpFile() {
  const QFileInfo program(QApplication::applicationFilePath());
  helpFile = program.absolutePath() + '/' + program.completeBaseName() + ".hlp";
}

QString applicationHelpFile() { return helpFile; }

void showHelpContents(QWidget* parent) { velmor::help::showContents(parent, applicationHelpFile()); }

void runInitMain(Tfmmain& window) {
  openGuarded(&window, dm->dbsys, "Error opening System File");
  if (dataVersion() == "1.00") addFollowUpDateField(&window);
  // The version does not change here, so at most one of the three runs.
  for (const char* older : {"1.00", "1.25", "1.50"})
    if (dataVersion() == older) runFieldChanges();
  openTheOtherTables(&window);
  recordCurrentVersion();
  window.lblarea->setText(QString());
  fmAboutBox->lblversion->setText("Version: " + dataVersion());
}
