#pragma once
// The rows a report prints. The report engine knows nothing of tables or data sets:
// a program adapts its cursor to this interface. A print walks the rows once, from
// first() to atEnd(), and leaves the source past its last row.
#include <QString>

namespace velmor::report {

class RowSource {
 public:
  virtual ~RowSource() = default;
  // Moves to the first row; afterwards atEnd() is true when there is none.
  virtual void first() = 0;
  // Moves to the next row; atEnd() turns true after the last one.
  virtual void next() = 0;
  virtual bool atEnd() const = 0;
  // The text of a field of the current row, as the report shows it. REQUIRES: !atEnd().
  virtual QString fieldText(const QString& name) const = 0;
};

}  // namespace velmor::report
