// Handlers of the main window whose work is still to be written; each is bound to its
// menu item, button or event already. Grouped by the work that will fill them.
#include "umain.h"

// Calls and follow-ups
void Tfmmain::dbnavBtnInsert() {}
void Tfmmain::dbnavBtnDelete() {}
void Tfmmain::btnfollowupClick() {}
void Tfmmain::eStatusPropertiesCloseUp() {}
void Tfmmain::btnInsertTimeClick() {}
void Tfmmain::btnInsertActionTimeClick() {}
void Tfmmain::mnuActionsItemsClick(QAction*) {}
void Tfmmain::Exit1Click() {}

// Caller lookup
void Tfmmain::eNamePropertiesCloseUp() {}
void Tfmmain::eNameExit() {}
void Tfmmain::eExtExit() {}

// Area-code and regarding lookups
void Tfmmain::eRegardsPropertiesNewLookupDisplayText(const QString&) {}
void Tfmmain::ePhonePropertiesChange() {}
void Tfmmain::ePhoneExit() {}

// Backup and restore start
void Tfmmain::BackupSaveDatafilestoArchives1Click() {}
void Tfmmain::BackupSaveDataFilestoArchives2Click() {}
