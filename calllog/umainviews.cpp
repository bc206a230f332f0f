// The six views of the calls cursor, the start view of the set-up, and the one-call
// display (a call with its follow-ups) with the way back to the open calls.
#include <QAction>
#include <QPushButton>

#include "udm.h"
#include "umain.h"
#include "widgets/dbcheckbox.h"
#include "widgets/dbgrid.h"

namespace {

const QString kOpenCalls = QStringLiteral("DStatus = \"Open\" .AND. DCtype = \"C\"");
const QString kCompletedCalls = QStringLiteral("DStatus = \"Completed\" .AND. DCtype = \"C\"");
const QString kAllCalls = QStringLiteral("DCtype = \"C\"");
const QString kOpenFollowUps = QStringLiteral("DStatus = \"Open\" .AND. DCtype = \"F\"");
const QString kCompletedFollowUps = QStringLiteral("DStatus = \"Completed\" .AND. DCtype = \"F\"");
const QString kAllFollowUps = QStringLiteral("DCtype = \"F\"");

// Replaces the cursor's filter. The pending row is settled first, as every filter change
// does: posted when modified, dropped when not. Setting the new expression replaces the
// old one in one step, so the view is read once.
void setCallsFilter(const QString& filter) {
  auto& calls = dm->dbcalls;
  calls.settlePendingRow();
  calls.setFilter(filter);
}

}  // namespace

// The set-up's count: the second cursor over the calls takes the open-follow-up filter,
// which the count before every post of a call then walks too. The grid's cursor does
// not move.
void Tfmmain::countOpenFollowUps() {
  auto& work = dm->dbwrkfollowups;
  work.setFilter(kOpenFollowUps);
  work.first();
  lblnofollowups->setText(openFollowUpsText(work.recordCount()));
}

void Tfmmain::checkView(QAction* chosen) {
  for (QAction* a : {DisplayOpenCalls1, DisplayCompletedCalls1, DisplayAllCalls1, OpenFollowUps1,
                     DisplayCompletedFollowUps1, DisplayAllFollowUps1})
    a->setChecked(a == chosen);
}

// The marks and the name change only once the filter is in force: a filter that fails
// leaves the previous view's shown.
void Tfmmain::applyView(QAction* item, const QString& filter, const QString& viewName) {
  setCallsFilter(filter);
  dm->dbcalls.first();
  checkView(item);
  lbldisplaying->setText(viewName);
}

void Tfmmain::DisplayOpenCalls1Click() { applyView(DisplayOpenCalls1, kOpenCalls, "Open Calls Only"); }
void Tfmmain::DisplayCompletedCalls1Click() {
  applyView(DisplayCompletedCalls1, kCompletedCalls, "Completed Calls Only");
}
void Tfmmain::DisplayAllCalls1Click() { applyView(DisplayAllCalls1, kAllCalls, "All Calls"); }
void Tfmmain::OpenFollowUps1Click() { applyView(OpenFollowUps1, kOpenFollowUps, "Open Follow Ups Only"); }
void Tfmmain::DisplayCompletedFollowUps1Click() {
  applyView(DisplayCompletedFollowUps1, kCompletedFollowUps, "Completed Follow Ups Only");
}
void Tfmmain::DisplayAllFollowUps1Click() { applyView(DisplayAllFollowUps1, kAllFollowUps, "All Follow Ups"); }

// The set-up's view: the open calls with the last of them in index order current.
void Tfmmain::applyStartView() {
  applyView(DisplayOpenCalls1, kOpenCalls, "Open Calls Only");
  dm->dbcalls.last();
}

// One call with all its follow-ups, which share its call number. The view's name and
// mark stay those of the view chosen before.
void Tfmmain::btnshowcallfollowupsClick() {
  if (!efollowup->isChecked()) return;
  const QString number = dm->dbcalls.fieldByName("Dcnumber").asString();
  dm->dbcalls.settlePendingRow();
  const auto current = dm->dbcalls.currentRowId();
  setCallsFilter("Dcnumber = " + number);
  // The row shown stays current: it belongs to the call group it chose.
  if (current) dm->dbcalls.moveToRow(*current);
  btnShowOpenCalls->show();
}

// The button hides itself: the focus goes to the grid first, or Qt would pass it on
// along the tab order into Company with its text selected.
void Tfmmain::btnShowOpenCallsClick() {
  DisplayOpenCalls1Click();
  grdcalls->setFocus(Qt::OtherFocusReason);
  btnShowOpenCalls->hide();
}
