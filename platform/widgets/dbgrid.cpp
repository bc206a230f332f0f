/*
 * Builds the grid on a DbGridModel that holds only a window of row ids; the view asks the model to
 * read rows ahead or behind as scrolling, arrow keys and searches reach the window's edges.
 * Currency runs both ways. The model's currentRowChanged moves the view's current index with
 * following_ set, while a user move in the view is queued as a moveToRow on the data set, after
 * which the grid shows whatever row the component ended on. Typed printable keys build search_ for
 * an incremental search in the current column. With header tools on, clicks sort through the
 * model, and a right-click opens a menu of the column's distinct values that sets the column
 * filter.
 */
#include "dbgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "core/guard.h"

namespace velmor {

namespace {

// Paints each cell as usual and a horizontal line under it.
class RowLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;  // the whole row is the mark, not one cell
    QStyledItemDelegate::paint(painter, opt, index);
    painter->save();
    // Drawn after the base paint so the line lies on top of the cell's background.
    painter->setPen(option.palette.color(QPalette::Midlight));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
  }
};

}  // namespace

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), model_(new DbGridModel(this)) {
  setModel(model_);
  setItemDelegate(new RowLineDelegate(this));
  // Cells never open an editor; the model gives only display and tooltip data.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setShowGrid(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  // No horizontal bar: fitColumns spreads the columns over the viewport width.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Tab moves the focus out of the grid instead of between cells.
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  // Row height is the font's line height plus 5 pixels; resizeEvent uses the same figure while no
  // row exists.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 5);
  horizontalHeader()->setHighlightSections(false);
  // Fixed sections, so widths come from fitColumns alone and the user cannot drag them.
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The current row stays marked in the same colours when the focus is elsewhere.
  QPalette p = palette();
  p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText,
             p.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(p);
  // The model's currentRowChanged carries the component's row; every reset refits the columns.
  connect(model_, &DbGridModel::currentRowChanged, this, &DbGrid::showCurrentRow);
  connect(model_, &QAbstractItemModel::modelReset, this, &DbGrid::fitColumns);
}

void DbGrid::bind(data::DataSource* source) { model_->setDataSource(source); }

void DbGrid::setColumns(std::vector<GridColumn> columns) {
  model_->setColumns(std::move(columns));
  fitColumns();
}

void DbGrid::setIndexOrder(const QString& tag, bool descending, int column) {
  model_->setIndexOrder(tag, descending);
  // A negative column hides the indicator while the order still applies.
  horizontalHeader()->setSortIndicatorShown(column >= 0);
  if (column >= 0) {
    horizontalHeader()->setSortIndicator(column, descending ? Qt::DescendingOrder
                                                            : Qt::AscendingOrder);
  }
}

void DbGrid::setHeaderTools(bool on) {
  // Enabling sorting sorts at once by the indicator's column: none until a click.
  if (on) horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  setSortingEnabled(on);
  horizontalHeader()->setSectionsMovable(on);
  horizontalHeader()->setContextMenuPolicy(on ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
  horizontalHeader()->setToolTip(
      on ? tr("Click a heading to sort by it; right-click it to filter by a value") : QString());
  // Connected only once, so turning the tools off and on again does not open the menu twice per
  // right-click.
  if (on && !headerMenuConnected_) {
    headerMenuConnected_ = true;
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& pos) {
              const int column = horizontalHeader()->logicalIndexAt(pos);
              // A right-click past the last heading gives -1 and opens nothing.
              if (column >= 0) openFilterMenu(column);
            });
  }
}

void DbGrid::fitColumns() {
  const auto& columns = model_->columns();
  // No columns: nothing to fit, and design below would be 0.
  if (columns.empty()) return;
  int design = 0;
  // Widths below 1 count as 1, so design is never 0.
  for (const GridColumn& c : columns) design += std::max(1, c.width);
  const int available = std::max(0, viewport()->width());
  int used = 0;
  for (int i = 0; i < int(columns.size()); ++i) {
    const GridColumn& c = columns[size_t(i)];
    // Example: design widths 2 and 1 in a 300-pixel viewport give design 3, and the first column
    // gets 2*300/3 = 200. A minWidth can raise any column, and the sum can then exceed the
    // viewport.
    int width = std::max(c.minWidth, std::max(1, c.width) * available / design);
    // The last column takes what is left, so rounding loses no pixels: 300 - 200 = 100 in the
    // example.
    if (i == int(columns.size()) - 1) width = std::max(c.minWidth, available - used);
    setColumnWidth(i, width);
    used += width;
  }
}

void DbGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // Screen rows are the viewport height over the row height, or the default row height while the
  // grid is empty, plus one for a partly shown row; the model keeps at least 10. Example: 230
  // pixels at 20 per row gives 11 + 1 = 12.
  model_->setScreenRows(viewport()->height() / std::max(1, rowHeight(0) > 0 ? rowHeight(0)
                                                                          : fontMetrics().height() + 5) + 1);
  fitColumns();
}

void DbGrid::showCurrentRow(int row) {
  // following_ tells currentChanged that this move comes from the component, so it is not sent
  // back as a moveToRow.
  following_ = true;
  if (row < 0) {
    selectionModel()->clearSelection();
    setCurrentIndex(QModelIndex());
  } else {
    // Keeps the column the user was in; column 0 when there is none.
    const int column = std::max(0, currentIndex().column());
    setCurrentIndex(model_->index(row, column));
    scrollTo(model_->index(row, column));
  }
  following_ = false;
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // Only a change of row by the user goes on; moving between columns of one row changes nothing in
  // the data.
  if (following_ || !current.isValid() || current.row() == previous.row()) return;
  // The insert row has no id, so selecting it stops here.
  const auto id = model_->rowIdAt(current.row());
  data::DataSource* source = model_->dataSource();
  if (!id || !source || !source->dataSet()) return;
  // Moving settles the pending row, which may fail: the grid then shows the component's
  // row again. Deferred past the selection change, which is still going on here.
  QMetaObject::invokeMethod(
      this,
      [this, id] {
        // The source is looked up again because it may have changed or gone before the queued call
        // runs.
        data::DataSource* source = model_->dataSource();
        if (!source || !source->dataSet()) return;
        runGuarded([&] { source->dataSet()->moveToRow(*id); });
        // Whether or not the move went through, the grid is set to the row the component actually
        // stands on.
        showCurrentRow(model_->currentRow());
      },
      Qt::QueuedConnection);
}

void DbGrid::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  // Goes on only at the very top of the scroll range, and only while rows before the window remain
  // unread.
  if (verticalScrollBar()->value() != verticalScrollBar()->minimum() || model_->atStart()) return;
  // At the top of the rows held: read the ones before, once the scroll has finished,
  // and keep the same rows on the screen.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Checked again, because further scrolling may have left the top by the time the queued
        // call runs.
        if (verticalScrollBar()->value() != verticalScrollBar()->minimum()) return;
        const int added = model_->fetchBackward();
        // Rows added above push the held ones down by that many. With the view's default per-item
        // scrolling the bar counts rows, so adding the same count keeps them in place.
        if (added > 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + added);
      },
      Qt::QueuedConnection);
}

void DbGrid::keyPressEvent(QKeyEvent* event) {
  const int row = currentIndex().row();
  // Shift does not count against plain, so capitals and symbols take part in the search.
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  const QString text = event->text();
  // A space starts no search and is passed on; inside a search it becomes part of the text.
  if (plain && !text.isEmpty() && text[0].isPrint() && !(text == QLatin1String(" ") && search_.isEmpty())) {
    incrementalSearch(search_ + text);
    event->accept();
    return;
  }
  // Backspace shortens the search text but moves nothing.
  if (event->key() == Qt::Key_Backspace && !search_.isEmpty()) {
    search_.chop(1);
    event->accept();
    return;
  }
  // Any other key ends the search, so the next letter starts a new one.
  search_.clear();
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (ctrl && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
    if (event->key() == Qt::Key_Home) {
      // Ctrl+Home and Ctrl+End reread the window from the view's first or last row, since the
      // window may not hold it.
      model_->reloadAtStart();
    } else {
      model_->reloadAtEnd();
    }
    // After reloadAtEnd the last held row is the view's last; an empty model gives -1 and no move.
    const int target = event->key() == Qt::Key_Home ? 0 : model_->rowCount() - 1;
    if (target >= 0) setCurrentIndex(model_->index(target, std::max(0, currentIndex().column())));
    event->accept();
    return;
  }
  // Read further rows before a move would run past the ones held.
  const int page = std::max(1, viewport()->height() / std::max(1, rowHeight(0)));
  // Example: at row 3 with a page of 10, PageUp would land at -7, so the rows before the window
  // are read first.
  if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp) && row - page < 0) {
    model_->fetchBackward();
  }
  if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_PageDown) &&
      currentIndex().row() + page >= model_->rowCount() && model_->canFetchMore({})) {
    model_->fetchMore({});
  }
  QTableView::keyPressEvent(event);
}

void DbGrid::incrementalSearch(const QString& text) {
  const int start = std::max(0, currentIndex().row());
  // The search starts at the current row itself, so a row that still matches keeps the cursor:
  // typing "sm" after "s" stays on "Smith".
  if (searchFrom(start, text)) {
    search_ = text;
    return;
  }
  // Not found further on: look at the rows before, from the top of what is held.
  if (searchFrom(0, text)) {
    search_ = text;
    return;
  }
  // Not found anywhere: search_ keeps the text from before this key, so the key is dropped.
  QApplication::beep();
}

bool DbGrid::searchFrom(int row, const QString& text) {
  const int column = std::max(0, currentIndex().column());
  // Reads more rows on reaching the end of the window, and stops when nothing is left to read or a
  // read adds no row.
  for (int r = row;; ++r) {
    if (r >= model_->rowCount()) {
      if (!model_->canFetchMore({})) return false;
      model_->fetchMore({});
      if (r >= model_->rowCount()) return false;
    }
    // cellText serves the current row from the component's fields and every other row from the
    // held texts.
    if (model_->cellText(r, column).startsWith(text, Qt::CaseInsensitive)) {
      setCurrentIndex(model_->index(r, column));
      return true;
    }
  }
}

namespace {

// A stored value as a menu item's text: "&" would underline the next letter and a tab
// would start a shortcut text, line breaks make no lines there.
QString asMenuText(QString value) {
  value.replace(QLatin1Char('&'), QStringLiteral("&&"));
  for (const QChar c : {QLatin1Char('\t'), QLatin1Char('\r'), QLatin1Char('\n')}) value.replace(c, QLatin1Char(' '));
  return value;
}

}  // namespace

void DbGrid::openFilterMenu(int column) {
  QMenu menu(this);
  QAction* all = menu.addAction(tr("(All)"));
  all->setCheckable(true);
  const auto current = model_->columnFilter(column);
  // (All) is checked when the column has no filter.
  all->setChecked(!current);
  menu.addSeparator();
  for (const QString& value : model_->distinctValues(column)) {
    // The stored value goes in the action's data and only the shown text is escaped; an empty
    // value shows as (Blanks).
    QAction* a = menu.addAction(value.isEmpty() ? tr("(Blanks)") : asMenuText(value));
    a->setData(value);
    a->setCheckable(true);
    a->setChecked(current && *current == value);
  }
  const int x = horizontalHeader()->sectionViewportPosition(column);
  // The menu opens under the left edge of the heading; exec blocks until a choice or a cancel.
  QAction* chosen = menu.exec(horizontalHeader()->mapToGlobal(QPoint(x, horizontalHeader()->height())));
  // Closing the menu without a choice changes nothing.
  if (!chosen) return;
  runGuarded([&] {
    // (All) removes the column's filter; any other item filters on its exact stored text.
    model_->setColumnFilter(column, chosen == all ? std::nullopt
                                                  : std::optional<QString>(chosen->data().toString()));
  });
}

}  // namespace velmor
