#pragma once
// Whether a file of the data folder is held open by a program working on the tables.
#include <QString>

namespace velmor::backup {

// True for a table (`*.adt`) that some process holds open through the table engine,
// velmorcall above all. Other files are never reported as held open.
bool tableHeldOpen(const QString& path);

}  // namespace velmor::backup
