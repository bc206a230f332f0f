#pragma once
// The program's application settings: its title and help file, and where its ads.ini
// lies.
#include <QString>

namespace velmor::netset {

inline constexpr const char* kApplicationTitle = "Set Workstation Net Configuration";
// Kept exactly as the setting has always been; the help service reports a missing file.
inline constexpr const char* kHelpFile = "C:\\velmornetset\\netsethelp.hlp";

// Sets the application title (the caption of the default error box) and help file, and
// the stand-in for the window's font.
void initialiseApplication();
QString applicationHelpFile();

// "ads.ini" in the folder of the running program file; never the working folder.
QString adsIniBesideProgram();

}  // namespace velmor::netset
