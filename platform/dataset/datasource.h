#pragma once
// The data source: what data-aware controls bind to. It tells them when the view, the
// current row, a field or the state changed, lets an editor put the row into editing
// when the user starts typing, gathers the editors' pending text before a post, and
// carries the update-data event.
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "dataset/tablecomponent.h"

namespace velmor::data {

// An editor that may hold text the user typed but the row does not hold yet. The data
// source calls updateData() before every post and when a pending row is left; the
// editor writes its text into its field there (and may raise velmor::Error for text
// that does not convert, which stops the post).
class DataLink {
 public:
  virtual ~DataLink() = default;
  virtual void updateData() = 0;
};

class DataSource : public QObject {
  Q_OBJECT

 public:
  explicit DataSource(TableComponent* dataSet = nullptr, QObject* parent = nullptr);
  ~DataSource() override;

  TableComponent* dataSet() const { return dataSet_; }
  void setDataSet(TableComponent* dataSet);
  TableComponent::State state() const;  // Inactive without a component

  // Typing into a bound control puts the current row into editing (default on).
  bool autoEdit() const { return autoEdit_; }
  void setAutoEdit(bool on) { autoEdit_ = on; }
  // For editors, when the user starts changing the value: with autoEdit, a row in
  // Browse is put into Edit (which may raise, for example the lock error). True when
  // the row is now in Edit or Insert and may be changed.
  bool edit();

  // Editors register while they are bound.
  void addLink(DataLink* link);
  void removeLink(DataLink* link);
  // Every registered editor hands its pending text to the row now (used before a
  // test of the modified flag). Runs no event.
  void handOverPendingText();

  // The update-data event: runs after the editors handed over their text, before
  // every post and when a row in Edit or Insert is left. An exception from it stops
  // the post (the row stays in its state) or the move.
  void setOnUpdateData(std::function<void(DataSource&)> handler);

  // Called by the component (not by windows).
  void runUpdateData();
  void notifyDataSetChanged();
  void notifyRowMoved();
  void notifyFieldChanged(const QString& fieldName);
  void notifyStateChanged();

 signals:
  // The rows of the view may differ: open, close, filter, index, refresh, post,
  // delete, insert started or cancelled, the master moved. Re-read what is shown.
  void dataSetChanged();
  // Another row is current; the rows themselves are unchanged.
  void rowMoved();
  // A field of the current row was assigned (by code or another editor).
  void fieldChanged(const QString& fieldName);
  // The state changed (open, close, edit, insert, post, cancel).
  void stateChanged();

 private:
  friend class TableComponent;
  TableComponent* dataSet_ = nullptr;
  std::vector<TableComponent*> details_;  // components linked to this one as master
  bool autoEdit_ = true;
  std::vector<DataLink*> links_;
  std::function<void(DataSource&)> onUpdateData_;
};

}  // namespace velmor::data
