#pragma once
// Rows and reports that the report tests print.
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <vector>

#include "report/report.h"
#include "report/rowsource.h"

namespace velmor::reporttest {

using Row = QMap<QString, QString>;

// Rows held in memory.
class ListRows : public report::RowSource {
 public:
  explicit ListRows(std::vector<Row> rows = {}) : rows_(std::move(rows)) {}
  void first() override { at_ = 0; }
  void next() override { ++at_; }
  bool atEnd() const override { return at_ >= rows_.size(); }
  QString fieldText(const QString& name) const override { return rows_.at(at_).value(name); }
  std::vector<Row>& rows() { return rows_; }

 private:
  std::vector<Row> rows_;
  size_t at_ = 0;
};

// A list of calls: date, page set and title in the header, column headings over a
// rule, one detail band per row with a word-wrapped memo, an empty footer.
report::Report callList();
// One call on a page: labels and values, two tall memos, a check box, a footer with
// the date and time.
report::Report oneCall();

// A memo of `words` words, numbered so that a lost or repeated word shows.
QString numberedText(const QString& prefix, int words);

}  // namespace velmor::reporttest
