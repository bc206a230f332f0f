#pragma once
// The rows a data-aware grid shows: a window of a table component's view, read through
// a view reader of its own so that showing them never moves or settles the component.
//
// The model holds a contiguous stretch of the view around the component's current row
// and reads further rows only as the grid scrolls towards either end, so a view of any
// size shows its first screen after reading about two screens of rows. The order is the
// component's active index, or another index tag read forwards or backwards (the calls
// grid lists its rows by status, descending, while the component keeps its own order).
// Sorting by a column without an index, and filtering by a column's value, read the
// whole view: the list dialogs use them on their small tables.
//
// The component's current row is shown from the component itself, so a pending change
// shows as it is typed in; a row being inserted shows as an extra row.
//
// A read that stops at a row it cannot read keeps the rows read before it and raises an
// error box naming the file and the row, shown after the model returns to the event loop
// (never from inside a paint), once while the reads keep meeting it.
#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "dataset/datasource.h"
#include "dataset/viewreader.h"

namespace velmor {

struct GridColumn {
  QString caption;
  QString field;
  int width = 64;     // design width; the grid scales the widths to fill its width
  int minWidth = 10;
};

class DbGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit DbGridModel(QObject* parent = nullptr);

  void setDataSource(data::DataSource* source);
  data::DataSource* dataSource() const { return source_; }
  void setColumns(std::vector<GridColumn> columns);
  const std::vector<GridColumn>& columns() const { return columns_; }
  // Rows in the order of index tag `tag` ("" = the component's active index),
  // backwards when `descending`.
  void setIndexOrder(const QString& tag, bool descending);
  // How many rows one screen holds; the model reads that many and more at a time.
  void setScreenRows(int rows);

  // Whole-view modes: sorted by a column's text, or only the rows whose text in a
  // column equals a value. A negative column ends sorting; nullopt ends the filter.
  void sort(int column, Qt::SortOrder order) override;
  int sortColumn() const { return sortColumn_; }
  void setColumnFilter(int column, std::optional<QString> value);
  std::optional<QString> columnFilter(int column) const;
  QStringList distinctValues(int column);  // the column's texts over the whole view
  static QIcon filterMark();               // shown in a filtered column's heading

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  // Reads rows before the first one held; the number of rows added at the top.
  int fetchBackward();
  bool atStart() const { return atStart_; }
  bool atEnd() const { return atEnd_; }

  // The grid row of the component's current row (the insert row while inserting);
  // -1 when it is not among the rows held.
  int currentRow() const;
  std::optional<table::RowId> rowIdAt(int row) const;  // nullopt for the insert row
  int rowOf(table::RowId id) const;
  // Holds the stretch around the component's current row (or the view's start).
  void reload();
  // Holds the stretch at the start or the end of the view, in the model's order.
  void reloadAtStart();
  void reloadAtEnd();
  // The text of one cell, as shown.
  QString cellText(int row, int column) const;

 signals:
  // The current row of the component is now at this grid row (-1: none held).
  void currentRowChanged(int row);

 private:
  bool forward() const { return !descending_; }
  bool wholeView() const { return sortColumn_ >= 0 || !filters_.empty(); }
  bool isInserting() const;
  std::unique_ptr<data::ViewReader> newReader() const;
  void fill(std::optional<table::RowId> around, bool fromEnd = false);
  void fillWholeView();
  QStringList rowTexts(table::RowId id) const;
  QString currentRowText(int column) const;
  void noteReaderFault(const data::ViewReader* reader) const;
  void showReaderFaults();
  void onRowMoved();
  void onFieldChanged();
  void onStateChanged();

  data::DataSource* source_ = nullptr;
  std::vector<GridColumn> columns_;
  QString indexTag_;
  bool descending_ = false;
  int screenRows_ = 40;
  std::unique_ptr<data::ViewReader> reader_;
  std::vector<int> fieldIndexes_;
  std::deque<table::RowId> rows_;
  bool atStart_ = true;
  bool atEnd_ = true;
  int insertRow_ = -1;  // the row being inserted, shown at this grid row
  mutable std::optional<table::RowId> lastCurrent_;  // where an insert began
  mutable QHash<table::RowId, QStringList> texts_;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  std::vector<std::pair<int, QString>> filters_;
  mutable QStringList faultsMet_;      // reported, and met since the last reload began
  QStringList faultsCarried_;          // met by the previous reload, while one runs
  mutable QStringList faultsPending_;  // to be shown from the event loop
};

// The text a grid shows for a stored value: dates in the program's short date format,
// times as "h:mm AP", memo line breaks as blanks.
QString gridText(const table::Value& value);

}  // namespace velmor
