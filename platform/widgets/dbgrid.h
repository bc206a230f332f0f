#pragma once
// A read-only data-aware grid: one row per row of a data source's view (dbgridmodel.h),
// whole-row selection, horizontal lines only, the current row marked also while the
// grid has no focus, text that does not fit ending in an ellipsis, design widths
// scaled to fill the grid's width. The grid's current row is the component's current
// row, both ways. Typing searches the focused column incrementally (letter case
// ignored); Backspace takes back a letter, Escape or a move starts a new search.
//
// For the list dialogs the headings can also sort by a column (click), filter by a
// column's values (right-click: a menu of the values; a funnel marks a filtered
// column) and be moved to another place.
#include <QTableView>

#include "widgets/dbgridmodel.h"

namespace velmor {

class DbGrid : public QTableView {
  Q_OBJECT
 public:
  explicit DbGrid(QWidget* parent = nullptr);

  void bind(data::DataSource* source);
  void setColumns(std::vector<GridColumn> columns);
  // The calls grid's order: rows by index tag `tag`, descending; the heading of
  // `column` shows the order.
  void setIndexOrder(const QString& tag, bool descending, int column = -1);
  // Header sorting, filtering and moving of columns (the list dialogs).
  void setHeaderTools(bool on);

  DbGridModel* gridModel() const { return model_; }
  QString searchText() const { return search_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void fitColumns();
  void showCurrentRow(int row);
  void incrementalSearch(const QString& text);
  bool searchFrom(int row, const QString& text);
  void openFilterMenu(int column);

  DbGridModel* model_;
  bool following_ = false;
  bool headerMenuConnected_ = false;  // the grid is following the component: do not move it back
  QString search_;
};

}  // namespace velmor
