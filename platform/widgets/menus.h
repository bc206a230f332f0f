#pragma once
// Menus whose first entry is a separator line. Qt drops a leading separator, and even
// when told to keep it, the line is drawn against the menu's frame, where it cannot be
// told from the frame: the menu then also gets room above the line.
#include <QMenu>

namespace velmor {

inline void keepLeadingSeparator(QMenu* menu) {
  constexpr int kGapAboveLine = 3;  // pixels between the frame and the line
  menu->setSeparatorsCollapsible(false);
  QMargins margins = menu->contentsMargins();
  margins.setTop(margins.top() + kGapAboveLine);
  menu->setContentsMargins(margins);
}

}  // namespace velmor
