#pragma once
// One window with each widget of platform/widgets on the scratch tables, laid out as a
// call entry screen: the grid, the editors, the navigator bar and the status bar on
// the gradient background.
#include <QMainWindow>

#include "scratchdata.h"

namespace velmor {
class DbDateEdit;
class DbGrid;
class DbLookupCombo;
class NotificationIcon;
}

class GalleryWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit GalleryWindow(ScratchData& data, QWidget* parent = nullptr);

  // Writes pictures of the window and of the drop-down lists into `folder`.
  void saveScreenshots(const QString& folder);

 private:
  ScratchData& data_;
  velmor::DbGrid* grid_ = nullptr;
  velmor::DbLookupCombo* name_ = nullptr;
  velmor::DbDateEdit* date_ = nullptr;
  velmor::NotificationIcon* icon_ = nullptr;
  QWidget* listDialog_ = nullptr;
};

// A list maintenance window: a grid with sorting, filtering and movable headings,
// an entry field, the navigator bar and a Close button.
QWidget* makeListDialog(ScratchData& data, QWidget* parent);
