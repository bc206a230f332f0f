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

// Callers window
void Tfmmain::MaintainCallers1Click() {}

// Help, web pages, updates, about box and spell checker
void Tfmmain::TBItem2Click() {}
void Tfmmain::TBItem1Click() {}
void Tfmmain::Help2_OLD_OLDClick() {}
void Tfmmain::WebSite1_OLD_OLDClick() {}
void Tfmmain::Upgrades1_OLD_OLDClick() {}
void Tfmmain::SendFeedback1_OLD_OLDClick() {}
void Tfmmain::About1_OLD_OLDClick() {}
void Tfmmain::AddictBeforeChange() {}

// Backup and restore start
void Tfmmain::BackupSaveDatafilestoArchives1Click() {}
void Tfmmain::BackupSaveDataFilestoArchives2Click() {}
