/*
 * Creates and destroys the program's global windows and data module as one set.
 */
#include "program.h"

#include "uAboutBox.h"
#include "uareac.h"
#include "udateselection.h"
#include "udetail.h"
#include "udm.h"
#include "umain.h"
#include "unames.h"
#include "uoptions.h"
#include "uquestion.h"
#include "uregards.h"
#include "uresp.h"
#include "ustat.h"
#include "utasks.h"
#include "uusers.h"

void createApplicationObjects() {
  fmmain = new Tfmmain;
  fmdetail = new Tfmdetail;
  dm = new Tdm;
  fmAboutBox = new TfmAboutBox;
  fmnames = new Tfmnames;
  fmregards = new Tfmregards;
  fmstats = new Tfmstats;
  fmtasks = new Tfmtasks;
  fmusers = new Tfmusers;
  fmquestion = new Tfmquestion;
  fmOptions = new TfmOptions;
  fmresp = new Tfmresp;
  fmdateselect = new Tfmdateselect;
  fmareac = new Tfmareac;
}

namespace {
template <typename T>
void destroy(T*& object) {
  // Deleting a null pointer does nothing, and nulling afterwards leaves no dangling global.
  delete object;
  object = nullptr;
}
}  // namespace

void destroyApplicationObjects() {
  destroy(fmareac);
  destroy(fmdateselect);
  destroy(fmresp);
  destroy(fmOptions);
  destroy(fmquestion);
  destroy(fmusers);
  destroy(fmtasks);
  destroy(fmstats);
  destroy(fmregards);
  destroy(fmnames);
  destroy(fmAboutBox);
  destroy(dm);
  destroy(fmdetail);
  destroy(fmmain);
  // Also empties these two shared values, after the windows that use them are gone.
  questionAnswer.clear();
  followUpReportFlag.clear();
}
