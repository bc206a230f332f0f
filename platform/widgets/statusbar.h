#pragma once
// The status bar of a window: a hint panel on the left that shows the hint (tool tip,
// or a menu item's status tip) of the control under the mouse, and a date panel on the
// right with today's date in the program's short date format. No size grip, no bevels.
#include <QStatusBar>

class QLabel;

namespace velmor {

class HintStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  explicit HintStatusBar(QWidget* parent = nullptr, int hintWidth = 500, int dateWidth = 50);
  ~HintStatusBar() override;

  QString hintText() const;
  QString dateText() const;
  void setHint(const QString& text);
  // Shows today's date again (also done at every show and date-format change).
  void refreshDate();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool belongsToMyWindow(QObject* object) const;

  QLabel* hint_;
  QLabel* date_;
};

}  // namespace velmor
