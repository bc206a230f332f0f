#pragma once
// The gallery's scratch tables in a temporary data folder: a small call list with
// enough rows to scroll, and the lists behind its lookup editors.
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "dataset/connection.h"
#include "dataset/datasource.h"
#include "dataset/tablecomponent.h"

class ScratchData {
  // Declared first, so that the data sources below go before the tables they show.
  QTemporaryDir dir_;
  velmor::data::Connection connection_;
  std::vector<std::unique_ptr<velmor::data::TableComponent>> tables_;

 public:
  ScratchData();  // raises velmor::Error when the tables cannot be made

  velmor::data::DataSource calls;
  velmor::data::DataSource people;
  velmor::data::DataSource tasks;
  velmor::data::DataSource statuses;

 private:
  velmor::data::TableComponent* open(const char* name, const char* file, const char* index);
};
