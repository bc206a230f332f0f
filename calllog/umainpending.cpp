// Handlers of the main window whose work is still to be written; each is bound to its
// menu item, button or event already. Grouped by the work that will fill them.
#include "umain.h"

