#pragma once
// The navigator bar over a data source: first, prior, next, last, insert, delete, edit,
// post, cancel and refresh, each enabled by the table's state:
//   first, prior     the view is not at its beginning
//   next, last       the view is not at its end
//   insert           the table can be changed
//   delete           the table can be changed and the view is not empty
//   edit, refresh    the table can be changed and no row is being edited or inserted
//   post, cancel     a row is being edited or inserted
// Insert and delete may be routed to a window's own handlers; the bar's own delete asks
// "Delete record?" with OK and Cancel. The buttons take no focus, so a post made with
// the caret still in an editor hands that editor's text to the row first.
#include <QWidget>
#include <array>
#include <functional>

#include "dataset/datasource.h"

class QToolButton;

namespace velmor {

class DbNavigator : public QWidget {
  Q_OBJECT
 public:
  enum class Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
  static constexpr int kButtonCount = 10;

  explicit DbNavigator(QWidget* parent = nullptr);

  void bind(data::DataSource* source);
  data::DataSource* dataSource() const { return source_; }
  // Runs instead of the table's own insert or delete (with no question).
  void setInsertHandler(std::function<void()> handler) { insertHandler_ = std::move(handler); }
  void setDeleteHandler(std::function<void()> handler) { deleteHandler_ = std::move(handler); }
  void setHintsShown(bool on);

  QToolButton* button(Button which) const { return buttons_[size_t(which)]; }
  // Enables the buttons by the table's state now (done at every change of it).
  void updateButtons();

 private:
  void press(Button which);

  data::DataSource* source_ = nullptr;
  std::array<QToolButton*, kButtonCount> buttons_{};
  std::function<void()> insertHandler_;
  std::function<void()> deleteHandler_;
};

}  // namespace velmor
