/*
 * Builds the status codes dialog on the shared list dialog over dm->dsstat, with one SDesc column
 * and one field, and wires its menu, navigator and Enter key to the methods below. Insert, close,
 * help and about pass straight to the base dialog; delete first runs a guard that keeps two rows.
 */
#include "ustat.h"

#include "core/messages.h"
#include "udm.h"

Tfmstats* fmstats = nullptr;

Tfmstats::Tfmstats(QWidget* parent)
    : ListDialog("fmstats", {"Quorrin - Status Codes Maintenance", "New Status Code", "Delete Status Code"},
                 {455, 505}, &dm->dsstat, parent) {
  mnuNew->setObjectName("NewStatusCode1");
  mnuDelete->setObjectName("DeleteStatusCode1");
  mnuAbout->setObjectName("About1_OLD_OLD");
  setColumns({{"Description", "SDesc", 100}});
  eDesc = addField("Status Desc:", "eDesc", "SDesc", 90);
  setTabChain(usualTabChain());

  // The same insert and delete methods are passed for both pairs of slots that bindHandlers takes
  // for them, so every route to insert or delete reaches one method.
  bindHandlers(this, &Tfmstats::btnCloseClick, &Tfmstats::DBAdvNavigator1BtnInsert,
               &Tfmstats::DBAdvNavigator1BtnDelete, &Tfmstats::DBAdvNavigator1BtnInsert,
               &Tfmstats::DBAdvNavigator1BtnDelete, &Tfmstats::Help2Click,
               &Tfmstats::About1_OLD_OLDClick);
  bindEnterKey(eDesc, this, &Tfmstats::eDescKeyPress);
}

void Tfmstats::btnCloseClick() { closePostingChanges(); }
void Tfmstats::DBAdvNavigator1BtnInsert() { insertRow(); }

// The program acts on "Open" and "Completed" (exactly so spelled), so those two rows
// stay; the row's stored description counts, not text still pending in the field.
void Tfmstats::DBAdvNavigator1BtnDelete() {
  // The comparison is exact and case-sensitive, so a row holding "open" or "Completed " with a
  // trailing space is deleted like any other.
  const QString code = table().fieldByName("SDesc").asString();
  if (code == "Completed") {
    velmor::Messages::error(this, "This is a System Status Code.  You cannot Delete this code.");
    return;
  }
  if (code == "Open") {
    velmor::Messages::error(this, "This is a System Status Code. You cannot Delete this code.");
    return;
  }
  deleteRow();
}

bool Tfmstats::eDescKeyPress(QKeyEvent& key) { return enterMovesOn(key); }
void Tfmstats::Help2Click() { showHelp(); }
void Tfmstats::About1_OLD_OLDClick() { showAbout(); }
