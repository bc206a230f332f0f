// The connection's restructure: the engine's change lists, its refusal as the error
// that the error box shows.
#include "core/errors.h"
#include "dataset/connection.h"
#include "dataset/tablecomponent.h"
#include "table/table.h"

namespace velmor::data {

void Connection::restructure(const QString& tableFile, const QString& addList,
                             const QString& deleteList, const QString& changeList) {
  const QString path = tablePath(tableFile);
  const table::Status status = table::restructure(path.toStdString(), addList.toStdString(),
                                                  deleteList.toStdString(), changeList.toStdString());
  if (status) return;
  // The text names the table file first: "calls.adt: the table is in use ...".
  const std::string file = tableFile.toStdString();
  const std::string& reason = status.message();
  throw RestructureError(reason.rfind(file + ":", 0) == 0 ? reason : file + ": " + reason);
}

void TableComponent::restructure(const QString& addList, const QString& deleteList, const QString& changeList) {
  connection_.restructure(tableName_, addList, deleteList, changeList);
}

}  // namespace velmor::data
