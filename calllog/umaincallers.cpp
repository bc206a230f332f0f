// The main window's opener of the callers window: Maintenance > "Maintain Callers" and
// the button beside From/To. It shows the window modally and does nothing more once it
// closes.
#include "umain.h"
#include "unames.h"

void Tfmmain::MaintainCallers1Click() { fmnames->showModal(); }
