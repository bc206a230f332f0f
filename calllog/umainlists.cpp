// The main window's openers of the list maintenance dialogs: the Maintenance items and
// the small buttons beside Task and Regarding. Each shows its dialog modally and does
// nothing more once it closes.
#include "uareac.h"
#include "umain.h"
#include "uregards.h"
#include "uresp.h"
#include "ustat.h"
#include "utasks.h"
#include "uusers.h"

void Tfmmain::AdvToolButton3Click() { fmtasks->showModal(); }
void Tfmmain::asks1Click() { fmtasks->showModal(); }
void Tfmmain::AdvToolButton1Click() { fmregards->showModal(); }
void Tfmmain::MaintainRegardingDescriptions1Click() { fmregards->showModal(); }
void Tfmmain::Users1Click() { fmusers->showModal(); }
void Tfmmain::mnuResponseclickClick() { fmresp->showModal(); }
void Tfmmain::TBItem3Click() { fmareac->showModal(); }
void Tfmmain::StatusCodes1Click() { fmstats->showModal(); }
