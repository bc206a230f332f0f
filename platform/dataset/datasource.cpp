// The data source: notifications for bound controls, the editors' hand-over and the
// update-data event, and the master side of master-detail links.
#include "dataset/datasource.h"
#include "dataset/tablecomponentimpl.h"

#include <algorithm>

namespace velmor::data {

DataSource::DataSource(TableComponent* dataSet, QObject* parent) : QObject(parent) { setDataSet(dataSet); }

// Detaching first stops the component from notifying a source that is going away.
DataSource::~DataSource() {
  setDataSet(nullptr);
  // Linked details lose their master; they keep their rows until they move.
  const std::vector<TableComponent*> details = details_;
  for (TableComponent* detail : details) detail->impl_->master = nullptr;
}

void DataSource::setDataSet(TableComponent* dataSet) {
  // Setting the same component again emits no signal.
  if (dataSet_ == dataSet) return;
  if (dataSet_) dataSet_->detachDataSource(this);
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->attachDataSource(this);
  emit stateChanged();
  emit dataSetChanged();
}

TableComponent::State DataSource::state() const {
  return dataSet_ ? dataSet_->state() : TableComponent::State::Inactive;
}

bool DataSource::edit() {
  if (!dataSet_ || !dataSet_->isActive()) return false;
  // With autoEdit off, or a row already in Edit or Insert, nothing is changed and the current
  // state alone decides the result; an error from edit() reaches the editor.
  if (autoEdit_ && dataSet_->state() == TableComponent::State::Browse) dataSet_->edit();
  const auto s = dataSet_->state();
  return s == TableComponent::State::Edit || s == TableComponent::State::Insert;
}

void DataSource::addLink(DataLink* link) {
  // A link added twice is kept once, so each editor hands over its text once.
  if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void DataSource::removeLink(DataLink* link) { links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end()); }

void DataSource::handOverPendingText() {
  const auto s = state();
  if (s != TableComponent::State::Edit && s != TableComponent::State::Insert) return;
  // Iterates over a copy, so the loop stays valid if an updateData() call adds or removes links.
  const std::vector<DataLink*> links = links_;
  for (DataLink* link : links) link->updateData();
}

void DataSource::setOnUpdateData(std::function<void(DataSource&)> handler) { onUpdateData_ = std::move(handler); }

void DataSource::runUpdateData() {
  // Editors hand over first, so the handler sees the typed text in the fields; an exception from
  // an editor stops the run before the handler.
  handOverPendingText();
  if (onUpdateData_) onUpdateData_(*this);
}

namespace {

template <typename F>
void eachDetail(const std::vector<TableComponent*>& details, F f) {
  const std::vector<TableComponent*> copy = details;
  for (TableComponent* detail : copy) f(detail);
}

}  // namespace

void DataSource::notifyDataSetChanged() {
  emit dataSetChanged();
  // Only a change of the view passes true to followMaster; row moves, state changes and
  // master-field assignments pass false.
  eachDetail(details_, [](TableComponent* d) { d->impl_->followMaster(true); });
}

void DataSource::notifyRowMoved() {
  emit rowMoved();
  eachDetail(details_, [](TableComponent* d) { d->impl_->followMaster(false); });
}

void DataSource::notifyFieldChanged(const QString& fieldName) {
  emit fieldChanged(fieldName);
  eachDetail(details_, [&](TableComponent* d) {
    // A detail refetches only when the assigned field is one of its master fields.
    if (d->impl_->isMasterField(fieldName)) d->impl_->followMaster(false);
  });
}

void DataSource::notifyStateChanged() {
  emit stateChanged();
  eachDetail(details_, [](TableComponent* d) { d->impl_->followMaster(false); });
}

}  // namespace velmor::data
