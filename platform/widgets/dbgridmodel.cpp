/*
 * Backs the grid with a window of row ids read through a ViewReader on the data set's index tag,
 * caching each row's display texts by id. fill rebuilds the window around the component's current
 * row or from either end, and fetchMore and fetchBackward widen it by about a screen at a time.
 * The component's current row is never served from the cache: cellText reads it from the data
 * set's fields, so unposted values show. While inserting, one extra row without an id stands at
 * insertRow_, and grid rows past it map one back in rows_. When wholeView() holds, every row of
 * the view is read, filtered and sorted in memory. Reader faults are collected and shown later
 * from the event loop, once while they keep recurring.
 */
#include "dbgridmodel.h"

#include <QDate>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTime>
#include <QTimer>
#include <algorithm>

#include "core/guard.h"
#include "core/messages.h"
#include "dataset/settings.h"

namespace velmor {

QString gridText(const table::Value& value) {
  struct Visitor {
    QString operator()(std::monostate) const { return {}; }
    QString operator()(const std::string& s) const {
      // Line breaks become blanks so a cell stays one line; "\r\n" is replaced first so it gives
      // one blank, not two.
      return QString::fromStdString(s).replace(QLatin1String("\r\n"), QLatin1String(" "))
          .replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    QString operator()(int32_t n) const { return QString::number(n); }
    QString operator()(bool b) const { return b ? QStringLiteral("True") : QStringLiteral("False"); }
    QString operator()(table::Date d) const {
      int y = 0, m = 0, day = 0;
      // The date's parts come from ymdFromDate and are shown in the client's date format.
      table::ymdFromDate(d, y, m, day);
      return data::ClientSettings::instance().formatDate(QDate(y, m, day));
    }
    QString operator()(table::Time t) const {
      // Same pattern as DbTimeEdit::format; example: 15:05 gives "3:05 PM".
      return QTime::fromMSecsSinceStartOfDay(t.msecs).toString(QStringLiteral("h:mm AP"));
    }
  };
  return std::visit(Visitor{}, value.storage());
}

DbGridModel::DbGridModel(QObject* parent) : QAbstractTableModel(parent) {}

QIcon DbGridModel::filterMark() {
  QPixmap pm(12, 12);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 90, 200));
  // Six points on the 12-pixel square outline a wide top edge narrowing into a stem.
  const QPointF funnel[] = {{1, 2}, {11, 2}, {7, 7}, {7, 11}, {5, 10}, {5, 7}};
  p.drawPolygon(funnel, 6);
  return QIcon(pm);
}

void DbGridModel::setDataSource(data::DataSource* source) {
  // Drops every connection from the old source to this model before taking the new one.
  if (source_) disconnect(source_, nullptr, this, nullptr);
  source_ = source;
  if (source_) {
    connect(source_, &data::DataSource::dataSetChanged, this, &DbGridModel::reload);
    connect(source_, &data::DataSource::rowMoved, this, &DbGridModel::onRowMoved);
    connect(source_, &data::DataSource::fieldChanged, this, &DbGridModel::onFieldChanged);
    connect(source_, &data::DataSource::stateChanged, this, &DbGridModel::onStateChanged);
    // A source destroyed first leaves the model empty instead of holding a dangling pointer.
    connect(source_, &QObject::destroyed, this, [this] {
      source_ = nullptr;
      reload();
    });
  }
  reload();
}

void DbGridModel::setColumns(std::vector<GridColumn> columns) {
  columns_ = std::move(columns);
  reload();
}

void DbGridModel::setIndexOrder(const QString& tag, bool descending) {
  indexTag_ = tag;
  descending_ = descending;
  reload();
}

// At least 10 rows, however small the viewport.
void DbGridModel::setScreenRows(int rows) { screenRows_ = std::max(10, rows); }

bool DbGridModel::isInserting() const {
  return source_ && source_->state() == data::TableComponent::State::Insert;
}

std::unique_ptr<data::ViewReader> DbGridModel::newReader() const {
  data::TableComponent* table = source_ ? source_->dataSet() : nullptr;
  if (!table || !table->isActive()) return nullptr;
  return table->createViewReader(indexTag_);
}

void DbGridModel::reload() {
  data::TableComponent* table = source_ ? source_->dataSet() : nullptr;
  std::optional<table::RowId> around;
  // During an insert the component's current row is the new one, which the view does not hold, so
  // the window centres on the last row seen current instead.
  if (table && table->isActive()) around = isInserting() ? lastCurrent_ : table->currentRowId();
  fill(around);
}

void DbGridModel::reloadAtStart() { fill(std::nullopt); }
void DbGridModel::reloadAtEnd() { fill(std::nullopt, true); }

void DbGridModel::fill(std::optional<table::RowId> around, bool fromEnd) {
  beginResetModel();
  texts_.clear();
  rows_.clear();
  insertRow_ = -1;
  atStart_ = atEnd_ = true;
  fieldIndexes_.clear();
  // A fault this reload meets again was reported already; one it no longer meets is
  // forgotten, so that meeting it later raises it again.
  faultsCarried_ = std::exchange(faultsMet_, {});
  bool ok = true;
  // Every read runs under runGuarded; a false result empties the window below.
  ok = runGuarded([&] {
    reader_ = newReader();
    if (!reader_) return;
    // Field positions are looked up once per fill, in column order; a negative index shows as an
    // empty cell in rowTexts.
    for (const GridColumn& c : columns_) fieldIndexes_.push_back(reader_->fieldIndex(c.field));
    if (wholeView()) return fillWholeView();
    // Two screens are read after the anchor and one screen before it.
    const int ahead = screenRows_ * 2;
    if (around && reader_->moveTo(*around)) {
      std::vector<table::RowId> back = reader_->readAhead(screenRows_, !forward());
      noteReaderFault(reader_.get());  // the next move starts a fresh status
      // Fewer rows than asked means the view's start was reached; the count includes the anchor.
      atStart_ = int(back.size()) < screenRows_;
      // The backward read starts with the anchor, so after reversing it ends with it, and the
      // forward read's first row, the anchor again, is skipped. Example: with 10 screen rows, 10
      // read back and 20 ahead give 29 rows with the anchor at index 9.
      std::reverse(back.begin(), back.end());
      rows_.assign(back.begin(), back.end());
      // The backward read moved the reader, so it goes back to the anchor before reading ahead.
      reader_->moveTo(*around);
      std::vector<table::RowId> next = reader_->readAhead(ahead, forward());
      atEnd_ = int(next.size()) < ahead;
      rows_.insert(rows_.end(), next.begin() + (next.empty() ? 0 : 1), next.end());
    } else if (fromEnd) {
      // forward() picks which end of the reader is the view's last row in display order.
      if (!(forward() ? reader_->last() : reader_->first())) return;
      std::vector<table::RowId> back = reader_->readAhead(ahead, !forward());
      atStart_ = int(back.size()) < ahead;
      // Read backward from the end, then stored in reverse so the rows run in display order.
      rows_.assign(back.rbegin(), back.rend());
    } else {
      if (!(forward() ? reader_->first() : reader_->last())) return;
      std::vector<table::RowId> next = reader_->readAhead(ahead, forward());
      atEnd_ = int(next.size()) < ahead;
      rows_.assign(next.begin(), next.end());
    }
  });
  // A failed read leaves no partial window.
  if (!ok) rows_.clear();
  noteReaderFault(reader_.get());
  // Carried faults matter only during this fill; afterwards only faultsMet_ keeps a fault quiet.
  faultsCarried_.clear();
  if (isInserting()) {
    // The new row shows where the cursor stood when the insert began.
    const auto at = around ? std::find(rows_.begin(), rows_.end(), *around) : rows_.end();
    // Example: an anchor at index 4 puts the new row at grid row 4 and the anchor at 5; an anchor
    // not held puts the new row after the last one.
    insertRow_ = int(at - rows_.begin());
  }
  endResetModel();
  // The view's current row follows every reset.
  emit currentRowChanged(currentRow());
}

void DbGridModel::fillWholeView() {
  std::vector<std::pair<table::RowId, QStringList>> all;
  for (bool more = forward() ? reader_->first() : reader_->last(); more;
       more = forward() ? reader_->next() : reader_->prior()) {
    const table::RowId id = *reader_->current();
    QStringList texts = rowTexts(id);
    bool keep = true;
    // A row stays only if each filter's column text equals its value exactly; texts.value gives an
    // empty text for a column out of range.
    for (const auto& [column, value] : filters_) keep = keep && texts.value(column) == value;
    if (keep) all.emplace_back(id, std::move(texts));
  }
  if (sortColumn_ >= 0) {
    const int c = sortColumn_;
    const bool asc = sortOrder_ == Qt::AscendingOrder;
    // stable_sort keeps view order among equal texts. The comparison is on the shown text with
    // case ignored, so numbers sort as text: "10" comes before "9".
    std::stable_sort(all.begin(), all.end(), [c, asc](const auto& a, const auto& b) {
      const int cmp = a.second.value(c).compare(b.second.value(c), Qt::CaseInsensitive);
      return asc ? cmp < 0 : cmp > 0;
    });
  }
  for (auto& [id, texts] : all) {
    rows_.push_back(id);
    // The whole view's texts are cached, and cellText never drops them, so these rows are not read
    // again.
    texts_.insert(id, texts);
  }
}

QStringList DbGridModel::rowTexts(table::RowId id) const {
  QStringList texts;
  const auto record = reader_ ? reader_->read(id) : std::nullopt;
  // A failed read gives a row of empty texts and notes the fault.
  if (!record) noteReaderFault(reader_.get());
  for (int f : fieldIndexes_) {
    texts << (record && f >= 0 && f < int(record->size()) ? gridText((*record)[size_t(f)])
                                                          : QString());
  }
  return texts;
}

QString DbGridModel::currentRowText(int column) const {
  data::TableComponent* table = source_->dataSet();
  QString text;
  runGuarded([&] {
    // A field not found leaves the text empty.
    if (const auto f = table->findField(columns_[size_t(column)].field)) text = gridText(f->value());
  });
  return text;
}

void DbGridModel::sort(int column, Qt::SortOrder order) {
  sortColumn_ = column;
  sortOrder_ = order;
  reload();
}

void DbGridModel::setColumnFilter(int column, std::optional<QString> value) {
  // Any filter already on this column is removed first, so a column has at most one.
  filters_.erase(std::remove_if(filters_.begin(), filters_.end(),
                                [column](const auto& f) { return f.first == column; }),
                 filters_.end());
  if (value) filters_.emplace_back(column, *value);
  reload();
  // Repaints the heading so the funnel mark appears or goes.
  emit headerDataChanged(Qt::Horizontal, column, column);
}

std::optional<QString> DbGridModel::columnFilter(int column) const {
  for (const auto& f : filters_) {
    if (f.first == column) return f.second;
  }
  return std::nullopt;
}

QStringList DbGridModel::distinctValues(int column) {
  QStringList values;
  auto reader = newReader();
  // No reader or an out-of-range column gives an empty list.
  if (!reader || column < 0 || column >= int(columns_.size())) return values;
  const int f = reader->fieldIndex(columns_[size_t(column)].field);
  // Reads the whole view through its own reader, so neither the window nor the filters limit the
  // values; each distinct shown text appears once.
  for (bool more = reader->first(); more; more = reader->next()) {
    const QString text = f >= 0 ? gridText(reader->value(f)) : QString();
    if (!values.contains(text)) values << text;
  }
  noteReaderFault(reader.get());
  values.sort(Qt::CaseInsensitive);
  return values;
}

int DbGridModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // One more row while the insert row is shown.
  return int(rows_.size()) + (insertRow_ >= 0 ? 1 : 0);
}

int DbGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

std::optional<table::RowId> DbGridModel::rowIdAt(int row) const {
  if (row < 0 || row == insertRow_) return std::nullopt;
  // Rows after the insert row sit one back in rows_: with insertRow_ 4, grid row 6 is rows_[5].
  const int at = insertRow_ >= 0 && row > insertRow_ ? row - 1 : row;
  if (at >= int(rows_.size())) return std::nullopt;
  return rows_[size_t(at)];
}

int DbGridModel::rowOf(table::RowId id) const {
  const auto it = std::find(rows_.begin(), rows_.end(), id);
  if (it == rows_.end()) return -1;
  const int at = int(it - rows_.begin());
  // Reverse of rowIdAt: rows_ index 4 with insertRow_ 4 is grid row 5.
  return insertRow_ >= 0 && at >= insertRow_ ? at + 1 : at;
}

int DbGridModel::currentRow() const {
  // While inserting, the insert row is the current one.
  if (insertRow_ >= 0) return insertRow_;
  data::TableComponent* table = source_ ? source_->dataSet() : nullptr;
  if (!table || !table->isActive()) return -1;
  const auto id = table->currentRowId();
  // Remembers the last id seen current, which reload centres on during an insert.
  if (id) lastCurrent_ = id;
  return id ? rowOf(*id) : -1;
}

QString DbGridModel::cellText(int row, int column) const {
  if (column < 0 || column >= int(columns_.size())) return {};
  // The current row is read live from the component rather than from the cache.
  if (row == currentRow() && source_ && source_->dataSet()->isActive()) {
    return currentRowText(column);
  }
  const auto id = rowIdAt(row);
  if (!id) return {};
  auto it = texts_.find(*id);
  if (it == texts_.end()) {
    // The texts of rows scrolled far away are read again when they come back, so that
    // a long scroll does not keep the whole view's texts.
    if (!wholeView() && texts_.size() >= size_t(screenRows_) * 8) texts_.clear();
    it = texts_.insert(*id, rowTexts(*id));
  }
  return it->value(column);
}

namespace {

// A tooltip that shows the text as stored: Qt takes a tooltip holding what looks like a
// tag for rich text, so the text goes escaped into rich text of its own, its line breaks
// and blanks kept.
QString plainTooltip(const QString& text) {
  if (text.isEmpty()) return {};
  return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace

QVariant DbGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return cellText(index.row(), index.column());
  if (role == Qt::ToolTipRole) return plainTooltip(cellText(index.row(), index.column()));
  return {};
}

QVariant DbGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size())) return {};
  if (role == Qt::DisplayRole) return columns_[size_t(section)].caption;
  // A filtered column shows the funnel next to its caption.
  if (role == Qt::DecorationRole && columnFilter(section)) return filterMark();
  return {};
}

bool DbGridModel::canFetchMore(const QModelIndex& parent) const {
  // Not with an empty window, since reading on starts from its last row.
  return !parent.isValid() && reader_ && !atEnd_ && !rows_.empty();
}

void DbGridModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  std::vector<table::RowId> next;
  runGuarded([&] {
    if (!reader_->moveTo(rows_.back())) return;
    // One more than a screen, because the read starts with the last row already held.
    next = reader_->readAhead(screenRows_ + 1, forward());
  });
  noteReaderFault(reader_.get());
  if (!next.empty()) next.erase(next.begin());  // the row already held
  // Fewer new rows than a screen means the end of the view was reached.
  atEnd_ = int(next.size()) < screenRows_;
  if (next.empty()) return;
  // New rows go after every grid row, the insert row included.
  const int first = rowCount();
  beginInsertRows({}, first, first + int(next.size()) - 1);
  rows_.insert(rows_.end(), next.begin(), next.end());
  endInsertRows();
}

int DbGridModel::fetchBackward() {
  if (!reader_ || atStart_ || rows_.empty()) return 0;
  std::vector<table::RowId> back;
  runGuarded([&] {
    if (!reader_->moveTo(rows_.front())) return;
    // One more than a screen, because the read starts with the first row already held.
    back = reader_->readAhead(screenRows_ + 1, !forward());
  });
  noteReaderFault(reader_.get());
  if (!back.empty()) back.erase(back.begin());
  atStart_ = int(back.size()) < screenRows_;
  if (back.empty()) return 0;
  beginInsertRows({}, 0, int(back.size()) - 1);
  for (table::RowId id : back) rows_.push_front(id);
  // The insert row moves down with the rows placed before it.
  if (insertRow_ >= 0) insertRow_ += int(back.size());
  endInsertRows();
  // The count lets the grid move its scroll bar by as many rows.
  return int(back.size());
}

// Called where the model may be inside data() or a paint: the box waits for the event
// loop. A fault is reported once while the reads keep meeting it, so neither repaints
// nor the reloads of a periodic refresh raise it again.
void DbGridModel::noteReaderFault(const data::ViewReader* reader) const {
  const table::Status status = reader ? reader->status() : table::Status();
  if (status.isOk()) return;
  data::TableComponent* table = source_ ? source_->dataSet() : nullptr;
  const QString where = table && !table->name().isEmpty() ? table->name() + QStringLiteral(": ") : QString();
  const QString text = where + QString::fromStdString(status.message());
  // Already met in this round: nothing more to do.
  if (faultsMet_.contains(text)) return;
  faultsMet_ << text;
  // Reported in the previous fill and met again: kept quiet.
  if (faultsCarried_.contains(text)) return;
  // Only the first pending fault schedules the call; later ones join the list it will show.
  if (faultsPending_.isEmpty()) {
    QTimer::singleShot(0, this, [self = const_cast<DbGridModel*>(this)] { self->showReaderFaults(); });
  }
  faultsPending_ << text;
}

void DbGridModel::showReaderFaults() {
  // The list is taken before any box opens, so faults noted meanwhile start a new list and
  // schedule their own call.
  const QStringList texts = std::exchange(faultsPending_, {});
  for (const QString& text : texts) Messages::errorBox(text);
}

void DbGridModel::onRowMoved() {
  // A current row outside the window needs a reload around it; otherwise the view only moves its
  // mark.
  if (!isInserting() && currentRow() < 0) return reload();
  emit currentRowChanged(currentRow());
}

void DbGridModel::onFieldChanged() {
  const int row = currentRow();
  // Only the current row repaints, because its cells are read live from the component.
  if (row >= 0) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DbGridModel::onStateChanged() {
  const bool inserting = isInserting();
  // Starting or ending an insert adds or removes the insert row, which takes a reload.
  if (inserting != (insertRow_ >= 0)) return reload();
  onFieldChanged();
}

}  // namespace velmor
