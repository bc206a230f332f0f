#pragma once
// What the main window's Help menu and hidden spell items reach, shared with the about
// box: the maker's web pages, velmorcall's update settings and the spell checker.
#include <QString>

#include "webupdate/updatesettings.h"

namespace velmor::spell {
class Speller;
}

// Opens `address` in the user's browser through the desktop's "open". Nothing waits
// for the browser, and a page that cannot be opened is not reported.
void openWebPage(const QString& address);

// The settings of the update component `WebUpdate1`: the update-control file's address
// and the maker's key (build settings) with the component's own agent, log, temporary
// folder, signature and date and time formats.
velmor::webupdate::UpdateSettings velmorcallUpdateSettings();

// The main window's spell checker. Its dictionary, the user's language or else the
// installed en_US one, is loaded the first time it is used; the configuration dialog
// changes it for the rest of the run.
velmor::spell::Speller& Addict();
