#pragma once
// The help service: shows the contents page of a help file in a help window of our
// own. A request for "x.hlp" opens "x.chm" when routed to HTML Help. A missing or
// unreadable file gets the service's own message box.
#include <QString>

class QWidget;

namespace velmor::help {

// Shows the contents of `helpFile` (a .chm file; a .hlp name is looked up as .chm when
// `routeToHtmlHelp` is set, as velmorcall's help router does).
void showContents(QWidget* parent, const QString& helpFile, bool routeToHtmlHelp = true);

}  // namespace velmor::help
