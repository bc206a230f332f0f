#pragma once
// The tie between one data-aware editor and one field of a data source's current row.
//
// The editor shows the field (onShowField) whenever the view, the current row or that
// field changes, and after reset(). Before the user's first change it calls
// beginChange(), which puts the row into editing; after a change, markModified(). The
// editor's text reaches the field (onWriteField) only in updateData(): when the editor
// is left, and before every post through the data source's hand-over. Until then what
// the editor shows and what the row holds differ.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "dataset/datasource.h"

namespace velmor {

class FieldLink : public QObject, public data::DataLink {
  Q_OBJECT
 public:
  explicit FieldLink(QObject* editor);
  ~FieldLink() override;

  void setDataSource(data::DataSource* source);
  data::DataSource* dataSource() const { return source_; }
  void setFieldName(const QString& name);
  const QString& fieldName() const { return fieldName_; }

  // The bound field of the current row; nullopt when unbound, closed or unknown.
  std::optional<data::Field> field() const;
  bool isActive() const { return field().has_value(); }
  bool isEditing() const;  // the row is in Edit or Insert

  // Before the user changes the value: puts the row into editing when the data source
  // allows it. Raises what the data set raises (a locked row, say). False when the
  // change must not go ahead (unbound, closed, no auto-edit).
  bool beginChange();
  void markModified() { modified_ = true; }
  bool isModified() const { return modified_; }

  // Shows the field again, dropping the editor's pending text.
  void reset();
  // Writes the editor's pending text into the field (nothing when not modified). The
  // editor may raise for a text that the field cannot take; it then stays modified.
  void updateData() override;

  std::function<void()> onShowField;   // the editor shows field() (or empties itself)
  std::function<void()> onWriteField;  // the editor writes its value into field()

 private:
  void onFieldChanged(const QString& name);
  void onStateChanged();

  data::DataSource* source_ = nullptr;
  QString fieldName_;
  QList<QMetaObject::Connection> connections_;
  bool modified_ = false;
  bool writing_ = false;
};

// beginChange() inside the handler guard: a refusal is shown in the error box.
bool tryBeginChange(FieldLink& link);

}  // namespace velmor
