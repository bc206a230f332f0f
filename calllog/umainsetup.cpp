// The main window's set-up (the steps after the table opening), the options item, Enter
// and Tab in the fields, the periodic refresh, hiding to the notification area and back,
// and the close box.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include "core/guard.h"
#include "core/nextcontrol.h"
#include "udm.h"
#include "umain.h"
#include "unames.h"
#include "uoptions.h"
#include "widgets/dbedits.h"
#include "widgets/dbgrid.h"
#include "widgets/dblookupcombo.h"
#include "widgets/dbmemo.h"
#include "widgets/notificationicon.h"

namespace {

// The first row of the System table: the option flags.
bool systemOption(const char* field) {
  dm->dbsys.first();
  return dm->dbsys.fieldByName(field).asBoolean();
}

bool isEnter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

// The start of a long entry shows: caret at the start, nothing selected.
void caretToStart(velmor::DbLookupCombo* combo) {
  QLineEdit* edit = combo->lineEdit();
  if (!edit || edit->isReadOnly()) return;
  edit->deselect();
  edit->setCursorPosition(0);
}

}  // namespace

void Tfmmain::loadscreen() {
  initmain();
  applyHeadings();
  applyDateFormat();
  applyStartView();
  countOpenFollowUps();
  rebuildResponseMenu();
  applyPhoneMask();
  grdcalls->setFocus(Qt::OtherFocusReason);
}

// The company field holds a person's name where the option says so; the callers
// window's company label and list column follow.
void Tfmmain::applyHeadings() {
  const bool names = systemOption("qopt04");
  lblCompanyName->setText(names ? "Name:" : "Company:");
  TBItem8->setText(names ? "Name" : "Company");
  if (fmnames) fmnames->setCompanyHeading(names);
}

void Tfmmain::applyDateFormat() {
  dm->AdsSettings.setDateFormat(systemOption("qopt20") ? "MM/dd/ccyy" : "dd/MM/ccyy");
}

// One item per response, in the table's order, numbered from 0 in its tag.
void Tfmmain::rebuildResponseMenu() {
  mnuActions->clear();
  auto& responses = dm->dbresp;
  responses.first();
  const int count = responses.recordCount();
  for (int position = 0; position < count; ++position) {
    QAction* response = mnuActions->addAction(responses.fieldByName("RResp").asString());
    response->setData(position);
    velmor::guardedConnect(response, &QAction::triggered, this,
                           [response](Tfmmain* w, bool) { w->mnuActionsItemsClick(response); });
    responses.next();
  }
}

// The phone field takes the mask of the chosen country, the name compared exactly; any
// other country keeps the mask the field has.
void Tfmmain::applyPhoneMask() {
  static const std::pair<const char*, const char*> masks[] = {
      {"USA", "USMask"}, {"CANADA", "CanadaMask"}, {"AUSTRALIA", "AustraliaMask"},
      {"UK", "UKMask"},  {"OTHER", "Other1Mask"}};
  dm->dbmask.first();
  const QString country = dm->dbmask.fieldByName("Country").asString();
  for (const auto& [name, field] : masks) {
    if (country == QLatin1String(name)) {
      ePhone->setEditMask(dm->dbmask.fieldByName(field).asString());
      return;
    }
  }
}

// Whatever way the options dialog closes, the set-up runs again.
void Tfmmain::mnusyssetupClick() {
  fmOptions->exec();
  loadscreen();
}

// ---- Enter and Tab

// Enter in a single-line field moves on as Tab does, once the key has been handled.
bool Tfmmain::eTimeKeyPress(QKeyEvent& key) {
  if (!isEnter(key)) return false;
  velmor::postNextControl(this);
  return true;
}

bool Tfmmain::eNameKeyPress(QKeyEvent& key) { return eTimeKeyPress(key); }

// In the memos Enter starts a new line; Tab moves on only where the option says so,
// and is typed into the text otherwise.
bool Tfmmain::eDetailsKeyPress(QKeyEvent& key) {
  if (key.key() != Qt::Key_Tab || key.modifiers() != Qt::NoModifier) return false;
  dm->dbsys.first();
  if (!dm->dbsys.fieldByName("qopt02").asBoolean()) return false;
  velmor::postNextControl(this);
  return true;
}

bool Tfmmain::eActionsKeyPress(QKeyEvent& key) { return eDetailsKeyPress(key); }

bool Tfmmain::eTaskKeyDown(QKeyEvent&) { return false; }

void Tfmmain::eTaskPropertiesCloseUp() { caretToStart(eTask); }
void Tfmmain::eTaskExit() { caretToStart(eTask); }
void Tfmmain::eRegardsExit() { caretToStart(eRegards); }

// ---- the refresh

// Re-reads the view from the data folder; a pending row is settled first (posted when
// modified, dropped when not), the filter and the current row are kept.
void Tfmmain::refreshCalls() { dm->dbcalls.refresh(); }

// A date still being typed in the date field waits for the next tick: the refresh would
// post the call and so hand over a text that is no date yet.
void Tfmmain::Timer1Timer() {
  if (eDate->hasFocus() && !eDate->isHalfTyped()) refreshCalls();
  if (eStatus->hasFocus()) refreshCalls();
  if (grdcalls->hasFocus()) refreshCalls();
}

void Tfmmain::Shader1Click() { refreshCalls(); }
void Tfmmain::AdvPanel1Click() { refreshCalls(); }

// ---- hide and restore

void Tfmmain::HideQuorrin1Click() {
  showMinimized();
  CoolTrayIcon1->hideWindow();
}

// Showing the hidden window runs its set-up again; a window already shown only comes
// to the front. A refresh that fails shows its error and the window still comes back:
// it would otherwise stay out of reach in the notification area.
void Tfmmain::CoolTrayIcon1DblClick() {
  velmor::runGuarded([this] { refreshCalls(); });
  if (isVisible() && !isMinimized()) {
    raise();
    activateWindow();
    return;
  }
  CoolTrayIcon1->restoreWindow();
}

// ---- closing

// Posts the current call when it holds a change, the text still in an editor included.
void Tfmmain::postModifiedCall() {
  auto& calls = dm->dbcalls;
  if (!calls.isActive()) return;
  dm->dscalls.handOverPendingText();
  if (calls.modified()) calls.post();
}

// The close box (or Alt+F4) ends the program like Exit, the changed call posted first,
// so that a typed call is not lost. When that post fails the error shows and the window
// stays open with the call still in it. Closes by the program's own items have done
// what they mean to do before they close the window.
void Tfmmain::closeEvent(QCloseEvent* event) {
  if (event->spontaneous() && dm && !velmor::runGuarded([this] { postModifiedCall(); })) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}
