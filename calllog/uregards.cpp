/*
 * Builds the regarding texts maintenance window on the shared list dialog, bound to dm->dsregs,
 * with one grid column and one editor over the RRegarding field and the grid sorted ascending on
 * that column. The constructor wires Close, the New and Delete menu items, the navigator's insert
 * and delete, Help and About to the one-line handlers below, so menu and navigator insert and
 * delete alike. Each show moves to the first row.
 */
#include "uregards.h"

#include "udm.h"
#include "widgets/dbgrid.h"

Tfmregards* fmregards = nullptr;

// The data module dm must exist before this window is built, since its dsregs source is taken
// here.
Tfmregards::Tfmregards(QWidget* parent)
    : ListDialog("fmregards",
                 {"Quorrin - Regarding Descriptions Maintenance", "New Description", "Delete Description"},
                 {455, 505}, &dm->dsregs, parent) {
  mnuNew->setObjectName("NewRegardingDescription1");
  mnuDelete->setObjectName("DeleteDescription1");
  mnuAbout->setObjectName("About1_OLD_OLD");
  setColumns({{"Regarding Description", "RRegarding", 100}});
  cxGrid1->sortByColumn(0, Qt::AscendingOrder);
  eRegards = addField("Regarding:", "eRegards", "RRegarding", 300);
  setTabChain(usualTabChain());

  bindHandlers(this, &Tfmregards::btnCloseClick, &Tfmregards::DBAdvNavigator1BtnInsert,
               &Tfmregards::DBAdvNavigator1BtnDelete, &Tfmregards::DBAdvNavigator1BtnInsert,
               &Tfmregards::DBAdvNavigator1BtnDelete, &Tfmregards::Help2Click,
               &Tfmregards::About1_OLD_OLDClick);
  bindEnterKey(eRegards, this, &Tfmregards::eRegardsKeyPress);
  bindShow(this, &Tfmregards::FormShow);
}

void Tfmregards::btnCloseClick() { closePostingChanges(); }
void Tfmregards::DBAdvNavigator1BtnInsert() { insertRow(); }
void Tfmregards::DBAdvNavigator1BtnDelete() { deleteRow(); }
bool Tfmregards::eRegardsKeyPress(QKeyEvent& key) { return enterMovesOn(key); }
void Tfmregards::Help2Click() { showHelp(); }
void Tfmregards::About1_OLD_OLDClick() { showAbout(); }
void Tfmregards::FormShow() { moveToFirstRow(); }
