/*
 * Builds the tasks dialog on the shared list dialog over dm->dstask, with one TTask column and one
 * field, and wires its handlers to the base dialog's operations. Unlike the status codes dialog,
 * delete here removes any row without a check.
 */
#include "utasks.h"

#include "udm.h"

Tfmtasks* fmtasks = nullptr;

Tfmtasks::Tfmtasks(QWidget* parent)
    : ListDialog("fmtasks", {"Quorrin - Task Descriptions Maintenance", "New Task", "Delete Task"},
                 {455, 505}, &dm->dstask, parent) {
  mnuNew->setObjectName("NewTask1");
  mnuDelete->setObjectName("DeleteTask1");
  mnuAbout->setObjectName("About1_OLD_OLD");
  setColumns({{"Tasks", "TTask", 100}});
  etask = addField("Task:", "etask", "TTask", 160);
  setTabChain(usualTabChain());

  bindHandlers(this, &Tfmtasks::btnCloseClick, &Tfmtasks::DBAdvNavigator1BtnInsert,
               &Tfmtasks::DBAdvNavigator1BtnDelete, &Tfmtasks::DBAdvNavigator1BtnInsert,
               &Tfmtasks::DBAdvNavigator1BtnDelete, &Tfmtasks::Help2Click,
               &Tfmtasks::About1_OLD_OLDClick);
  // Only the task field gets the Enter handling, through etaskKeyPress.
  bindEnterKey(etask, this, &Tfmtasks::etaskKeyPress);
}

void Tfmtasks::btnCloseClick() { closePostingChanges(); }
void Tfmtasks::DBAdvNavigator1BtnInsert() { insertRow(); }
void Tfmtasks::DBAdvNavigator1BtnDelete() { deleteRow(); }
bool Tfmtasks::etaskKeyPress(QKeyEvent& key) { return enterMovesOn(key); }
void Tfmtasks::Help2Click() { showHelp(); }
void Tfmtasks::About1_OLD_OLDClick() { showAbout(); }
