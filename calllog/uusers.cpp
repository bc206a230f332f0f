/*
 * Builds the users dialog over dm->dsusers with name and department columns and four fields, the
 * last turned into a masked password entry by makePasswordEntry. Insert, delete, close, help and
 * about go straight to the base dialog, and three of the fields share one Enter handler.
 */
#include "uusers.h"

#include "udm.h"
#include "userpassword.h"
#include "widgets/dbgrid.h"

Tfmusers* fmusers = nullptr;

Tfmusers::Tfmusers(QWidget* parent)
    : ListDialog("fmusers", {"Quorrin - Users Maintenance", "New User", "Delete User"}, {455, 505},
                 &dm->dsusers, parent) {
  mnuNew->setObjectName("NewUser1");
  mnuDelete->setObjectName("DeleteUser1");
  mnuAbout->setObjectName("About1_OLD_OLD");
  setColumns({{"User Name", "Uuser", 60}, {"Department", "Udept", 40}});
  eUser = addField("User:", "eUser", "Uuser", 130);
  edept = addField("Dept:", "edept", "Udept", 140, true);
  cxDBTextEdit1 = addField("Last Call #:", "cxDBTextEdit1", "Ucurrcallno", 80);
  cxDBTextEdit2 = addField("Password:", "cxDBTextEdit2", "Upass", 140, true);
  makePasswordEntry();
  // eUser stands at both ends of the list, so the chain closes back on the user name after the
  // password field.
  setTabChain(QList<QWidget*>{eUser, btnClose, cxGrid1, edept, cxDBTextEdit1, cxDBTextEdit2, eUser});

  bindHandlers(this, &Tfmusers::btnCloseClick, &Tfmusers::DBAdvNavigator1BtnInsert,
               &Tfmusers::DBAdvNavigator1BtnDelete, &Tfmusers::DBAdvNavigator1BtnInsert,
               &Tfmusers::DBAdvNavigator1BtnDelete, &Tfmusers::Help2Click,
               &Tfmusers::About1_OLD_OLDClick);
  // The Last Call # field is left out, so Enter there gets no eUserKeyPress handling.
  for (velmor::DbTextEdit* field : {eUser, edept, cxDBTextEdit2})
    bindEnterKey(field, this, &Tfmusers::eUserKeyPress);
}

// The entry shows a mask character per typed character and starts empty on every row;
// what the user types reaches `Upass` as its hash. An emptied entry leaves the stored
// hash alone.
void Tfmusers::makePasswordEntry() {
  velmor::DbTextEdit* entry = cxDBTextEdit2;
  entry->setEchoMode(QLineEdit::Password);
  velmor::FieldLink& link = entry->link();
  // The hash never reaches the screen: on every row the entry is blank, whatever `Upass` holds.
  link.onShowField = [entry] { entry->clear(); };
  // Each write draws a new salt, so saving the same password twice stores two different
  // 20-character texts that both match it. The callback holds `link` by reference, so the link
  // must outlive it.
  link.onWriteField = [entry, &link] {
    if (!entry->text().isEmpty()) link.field()->setAsString(velmor::calllog::hashPassword(entry->text()));
  };
}

void Tfmusers::btnCloseClick() { closePostingChanges(); }
void Tfmusers::DBAdvNavigator1BtnInsert() { insertRow(); }
void Tfmusers::DBAdvNavigator1BtnDelete() { deleteRow(); }
bool Tfmusers::eUserKeyPress(QKeyEvent& key) { return enterMovesOn(key); }
void Tfmusers::Help2Click() { showHelp(); }
void Tfmusers::About1_OLD_OLDClick() { showAbout(); }
