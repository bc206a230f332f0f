#pragma once
// A data-aware check box on a logical field. Read-only, it refuses clicks and the space
// key; otherwise a click writes the field at once and, with post-on-click, posts the row.
#include <QCheckBox>

#include "widgets/editorkeys.h"
#include "widgets/fieldlink.h"

namespace velmor {

class DbCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit DbCheckBox(QWidget* parent = nullptr) : DbCheckBox(QString(), parent) {}
  explicit DbCheckBox(const QString& text, QWidget* parent = nullptr);
  void bind(data::DataSource* source, const QString& fieldName);
  FieldLink& link() { return link_; }
  void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }

  void setReadOnly(bool on) { readOnly_ = on; }
  bool isReadOnly() const { return readOnly_; }
  void setPostOnClick(bool on) { postOnClick_ = on; }

 signals:
  void entered();
  void exited();

 protected:
  bool hitButton(const QPoint& pos) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void onClicked();

  FieldLink link_;
  KeyHandler keyHandler_;
  FocusTracker focus_;
  bool readOnly_ = false;
  bool postOnClick_ = false;
};

}  // namespace velmor
