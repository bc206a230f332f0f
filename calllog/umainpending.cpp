// Handlers of the main window whose work is still to be written; each is bound to its
// menu item, button or event already. Grouped by the work that will fill them.
#include "umain.h"

// Caller lookup
void Tfmmain::eNamePropertiesCloseUp() {}
void Tfmmain::eNameExit() {}
void Tfmmain::eExtExit() {}

// Area-code and regarding lookups
void Tfmmain::eRegardsPropertiesNewLookupDisplayText(const QString&) {}
void Tfmmain::ePhonePropertiesChange() {}
void Tfmmain::ePhoneExit() {}
