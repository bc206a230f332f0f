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
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "dataset/datasource.h"

class QLineEdit;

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
  void markModified() {
    modified_ = true;
    watchWindow();
  }
  bool isModified() const { return modified_; }

  // Shows the field again, dropping the editor's pending text.
  void reset();
  // Writes the editor's pending text into the field (nothing when not modified). The
  // editor may raise for a text that the field cannot take; it then stays modified.
  void updateData() override;

  // The line edit accepts no text that the field would not keep whole: an edit (typing,
  // pasting, deleting) that would make it longer is undone at once. Connect it before
  // the editor's own textEdited handlers, so that they see only the text that stays.
  // `applies` (may be empty: always) says when the limit holds, for an editor whose own
  // input mask fixes its length at other times.
  void limitToField(QLineEdit* edit, std::function<bool()> applies = {});

  std::function<void()> onShowField;   // the editor shows field() (or empties itself)
  std::function<void()> onWriteField;  // the editor writes its value into field()

 private:
  void onFieldChanged(const QString& name);
  void onStateChanged();
  // The pending text reaches the field when the editor's window closes, however it is
  // closed (its close box, close(), a dialog's hide): a value typed last is not lost to
  // a window closed by its title bar. A text the field refuses is not stored.
  void watchWindow();
  bool eventFilter(QObject* watched, QEvent* event) override;
  QPointer<QObject> watchedWindow_;

  data::DataSource* source_ = nullptr;
  QString fieldName_;
  QList<QMetaObject::Connection> connections_;
  bool modified_ = false;
  bool writing_ = false;
};

// beginChange() inside the handler guard: a refusal is shown in the error box.
bool tryBeginChange(FieldLink& link);

}  // namespace velmor
