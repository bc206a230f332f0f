// The connection's restructure: the engine's change lists, its refusal as the error
// that the error box shows.
#include "core/errors.h"
#include "dataset/connection.h"
#include "table/table.h"

namespace velmor::data {

void Connection::restructure(const QString& tableFile, const QString& addList,
                             const QString& deleteList, const QString& changeList) {
  const QString path = tablePath(tableFile);
  const table::Status status = table::restructure(path.toStdString(), addList.toStdString(),
                                                  deleteList.toStdString(), changeList.toStdString());
  if (!status)
    throw RestructureError("Cannot restructure " + tableFile.toStdString() + ": " + status.message());
}

}  // namespace velmor::data
