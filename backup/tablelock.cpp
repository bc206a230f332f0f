/*
 * Only names ending in .adt, in any letter case, are checked with the table engine, in filesystem
 * encoding.
 */
#include "tablelock.h"

#include <QFile>

#include "table/table.h"

namespace velmor::backup {

bool tableHeldOpen(const QString& path) {
  if (!path.endsWith(QStringLiteral(".adt"), Qt::CaseInsensitive)) return false;
  return table::isTableOpen(QFile::encodeName(path).toStdString());
}

}  // namespace velmor::backup
