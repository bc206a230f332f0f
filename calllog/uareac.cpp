/*
 * Sets up the area code list dialog on the shared list dialog base, over the data module's area
 * code source. It has two columns and two edit fields, bound to Aac and acarea. Each handler
 * forwards to one base-class action: close with posting, insert, delete, help, about, or Enter
 * moving on.
 */
#include "uareac.h"

#include "udm.h"

Tfmareac* fmareac = nullptr;

Tfmareac::Tfmareac(QWidget* parent)
    : ListDialog("fmareac", {"Quorrin - Area Code Maintenance", "New Area Code", "Delete Area Code"},
                 {393, 498}, &dm->dsareac, parent) {
  mnuNew->setObjectName("NewCaller2");
  mnuDelete->setObjectName("DeleteCaller2");
  mnuAbout->setObjectName("About1");
  setColumns({{"AC", "Aac", 30}, {"Location", "acarea", 70}});
  eAreaCode = addField("Area Code:", "eAreaCode", "Aac", 50);
  elocation = addField("Location:", "elocation", "acarea", 280);
  setTabChain(usualTabChain());

  bindHandlers(this, &Tfmareac::btnCloseClick, &Tfmareac::NewCaller2Click, &Tfmareac::DeleteCaller2Click,
               &Tfmareac::NewCaller2Click, &Tfmareac::DeleteCaller2Click, &Tfmareac::Help2Click,
               &Tfmareac::About1Click);
  bindEnterKey(eAreaCode, this, &Tfmareac::eAreaCodeKeyPress);
  // Enter in either field goes through the same handler.
  bindEnterKey(elocation, this, &Tfmareac::eAreaCodeKeyPress);
}

void Tfmareac::btnCloseClick() { closePostingChanges(); }
void Tfmareac::NewCaller2Click() { insertRow(); }
void Tfmareac::DeleteCaller2Click() { deleteRow(); }
bool Tfmareac::eAreaCodeKeyPress(QKeyEvent& key) { return enterMovesOn(key); }
void Tfmareac::Help2Click() { showHelp(); }
void Tfmareac::About1Click() { showAbout(); }
