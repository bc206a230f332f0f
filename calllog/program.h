#pragma once
// The program's windows and data module, created hidden in their fixed order at start
// and destroyed at the end.

// Creates the windows and the data module (tables closed). The main window comes
// first, so it is the application's main form.
void createApplicationObjects();
// Destroys them in reverse order; destroying the data module closes every table.
void destroyApplicationObjects();
