#pragma once
// Start-up of velmorcall: the help file name, and the table opening with the data
// upgrade that begins every set-up of the main window.
#include <QString>

class QWidget;
class Tfmmain;

// The application's help file: the program's own file name with ".hlp" as extension.
void setApplicationHelpFile();
QString applicationHelpFile();
// Shows the help file's contents (the Help items of the main window and the dialogs).
void showHelpContents(QWidget* parent);

// The steps of Tfmmain::initmain.
void runInitMain(Tfmmain& window);

// The current data version; older ones are upgraded at start-up.
inline const QString kCurrentDataVersion = QStringLiteral("1.80");
