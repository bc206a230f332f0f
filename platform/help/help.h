#pragma once
// The help service: shows the contents page of a help file in a help window of our
// own. A request for "x.hlp" opens "x.chm" when routed to HTML Help. A missing or
// unreadable file gets the service's own message box.
#include <QString>

class QWidget;

namespace velmor::help {

class HelpWindow;

// The service's own messages (through velmor::Messages, caption kMessageCaption);
// %1 is the full path of the file that was asked for.
inline const char* const kMessageCaption = "Help";
inline const char* const kMissingFileText = "Cannot find the help file \"%1\".";
inline const char* const kUnreadableFileText =
    "The help file \"%1\" cannot be read: it is damaged or not a compiled help file.";

// The file that a request for `helpFile` opens: ".hlp" becomes ".chm" when routed.
QString resolveHelpFile(const QString& helpFile, bool routeToHtmlHelp);

// Shows the contents of `helpFile` (a .chm file; a .hlp name is looked up as .chm when
// `routeToHtmlHelp` is set, as velmorcall's help router does). Every request for the
// same file shows the one help window of that file, brought to the front. Returns that
// window, or nullptr after the message for a missing or unreadable file. The window
// closes itself (and is deleted) when the user closes it.
HelpWindow* showContents(QWidget* parent, const QString& helpFile, bool routeToHtmlHelp = true);

}  // namespace velmor::help
