// The main window's menu bar with the view name and the open-follow-up count behind the
// Help menu, the jump-to items, the notification-area icon with its menu, and the timer.
#include <QAction>
#include "fonts.h"
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QHBoxLayout>

#include "core/guard.h"
#include "umain.h"
#include "widgets/dbedits.h"
#include "widgets/dblookupcombo.h"
#include "widgets/dbmemo.h"
#include "widgets/notificationicon.h"

namespace {

// A widget standing in the menu bar's row after the menus.
void addToBar(QMenuBar* bar, QWidget* widget) {
  // The cast assumes the menu bar's parent carries a QHBoxLayout, which createMenuBar sets up
  // before any label is added. Each widget joins that row after the bar and before the final
  // stretch, so the labels sit packed against the menus.
  static_cast<QHBoxLayout*>(bar->parentWidget()->layout())->addWidget(widget);
}

}  // namespace

// An item of a menu bound to its handler; the hint shows in the status bar.
static QAction* item(Tfmmain* window, QMenu* menu, const char* name, const QString& caption,
                     void (Tfmmain::*handler)(), const QString& hint = {}) {
  // The Latin-1 name becomes the object name. The hint is set as both status tip and tooltip only
  // when it is non-empty, so items made without a hint show neither.
  auto* a = menu->addAction(caption);
  a->setObjectName(QString::fromLatin1(name));
  if (!hint.isEmpty()) {
    a->setStatusTip(hint);
    a->setToolTip(hint);
  }
  // The lambda receives the window and the checked flag, ignores the flag, and calls the bound
  // member handler on that window, so one helper serves every item of every menu.
  velmor::guardedConnect(a, &QAction::triggered, window,
                         [handler](Tfmmain* w, bool) { (w->*handler)(); });
  return a;
}

// Order matters here: every menu is added before the bar's width is fixed from its size hint, the
// labels come after that, and the stretch comes last so that spare width gathers on the right.
void Tfmmain::createMenuBar() {
  // The menus take the width they need; the labels follow them in the same row.
  auto* row = new QWidget(this);
  row->setObjectName("TBToolbar1Row");
  row->setFixedHeight(23);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  TBToolbar1 = new QMenuBar(row);
  TBToolbar1->setObjectName("TBToolbar1");
  // Keeping the bar inside the window, rather than in a platform-wide menu bar, is what lets the
  // labels share its row.
  TBToolbar1->setNativeMenuBar(false);
  TBToolbar1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  layout->addWidget(TBToolbar1);
  // The row, not the bar, becomes the window's menu widget. That makes the row the bar's parent,
  // which addToBar relies on to find the layout.
  setMenuWidget(row);
  createFileAndEditMenus();
  createDisplayMenu();
  createOtherMenus();
  // With a Fixed size policy, the bar's width from its size hint is exactly the width its menus
  // need, 23 px high like the row.
  TBToolbar1->setFixedSize(TBToolbar1->sizeHint().width(), 23);
  createMenuBarLabels();
  layout->addStretch(1);
}

void Tfmmain::createFileAndEditMenus() {
  QMenu* file = TBToolbar1->addMenu("File");
  QMenu* backup = file->addMenu("Backup/Restore Data");
  backup->menuAction()->setStatusTip("Backup/Restore data");
  // Each item is kept in a member so other code can reach it, for example applyHeadings renames
  // TBItem8.
  BackupSaveDatafilestoArchives1 = item(this, backup, "BackupSaveDatafilestoArchives1",
                                        "Backup/Save Data Files to Archives",
                                        &Tfmmain::BackupSaveDatafilestoArchives1Click);
  backup->addSeparator();
  BackupSaveDataFilestoArchives2 = item(this, backup, "BackupSaveDataFilestoArchives2",
                                        "Restore Data Files from Archives",
                                        &Tfmmain::BackupSaveDataFilestoArchives2Click);
  file->addSeparator();
  Exit1 = item(this, file, "Exit1", "E&xit", &Tfmmain::Exit1Click, "Exit the program");

  QMenu* edit = TBToolbar1->addMenu("&Edit");
  NewCall1 = item(this, edit, "NewCall1", "New Call", &Tfmmain::dbnavBtnInsert);
  // Ctrl+N and, below, Ctrl+Del are also added to the window at the end of this method.
  NewCall1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  edit->addSeparator();
  DeleteCall1 = item(this, edit, "DeleteCall1", "Delete Call", &Tfmmain::dbnavBtnDelete);
  DeleteCall1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  TBItem2 = item(this, edit, "TBItem2", "Spell Check", &Tfmmain::TBItem2Click);
  TBItem2->setShortcut(QKeySequence(Qt::Key_F7));
  // Spell Check stays in the menu but is both hidden and disabled, so its F7 shortcut does not
  // trigger the handler.
  TBItem2->setVisible(false);
  TBItem2->setEnabled(false);
  edit->addSeparator();

  JumpTo1 = edit->addMenu("Jump to...");
  JumpTo1->setObjectName("JumpTo1");
  // One row of the jump table: where to store the action, its object name, caption, Alt letter,
  // hint and handler.
  struct Jump {
    QAction** action;
    const char* name;
    const char* caption;
    Qt::Key key;
    const char* hint;
    void (Tfmmain::*handler)();
  };
  // Eight entries, each bound to Alt plus its letter, e.g. Alt+T for Task and Alt+S for Status.
  // The letters are all distinct, so no two jump items share a shortcut.
  const Jump jumps[] = {
      {&TBItem11, "TBItem11", "Task", Qt::Key_T, "Shortcut to Task field", &Tfmmain::TBItem11Click},
      {&TBItem4, "TBItem4", "From/To", Qt::Key_F, "Shortcut to From/To field", &Tfmmain::TBItem4Click},
      {&TBItem8, "TBItem8", "Company", Qt::Key_C, "Shortcut to Company field", &Tfmmain::TBItem8Click},
      {&TBItem7, "TBItem7", "Phone Number", Qt::Key_P, "Shortcut to Phone Number field",
       &Tfmmain::TBItem7Click},
      {&TBItem6, "TBItem6", "Regarding", Qt::Key_R, "Shortcut to Regarding field", &Tfmmain::TBItem6Click},
      {&TBItem5, "TBItem5", "Details", Qt::Key_D, "Shortcut to Details field", &Tfmmain::TBItem5Click},
      {&TBItem9, "TBItem9", "Actions", Qt::Key_A, "Shortcut to Actions field", &Tfmmain::TBItem9Click},
      {&TBItem12, "TBItem12", "Status", Qt::Key_S, "Shortcut to Status field", &Tfmmain::TBItem12Click},
  };
  // For every row, the item is built through the same helper as the other menus, stored through
  // its member pointer, and given Alt+key in window context.
  for (const Jump& j : jumps) {
    *j.action = item(this, JumpTo1, j.name, j.caption, j.handler, j.hint);
    (*j.action)->setShortcut(QKeySequence(Qt::ALT | j.key));
    // The items work from every field of the window, menus closed.
    (*j.action)->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the window as well makes the window itself carry the shortcut, beside
    // the menu.
    addAction(*j.action);
  }
  // New Call and Delete Call are added to the window for the same reason as the jump items, so
  // Ctrl+N and Ctrl+Del are carried by the window too.
  for (QAction* a : {NewCall1, DeleteCall1}) addAction(a);
}

void Tfmmain::createDisplayMenu() {
  QMenu* display = TBToolbar1->addMenu("Display");
  // Every display item is checkable. They are not in an exclusive group: checkView marks only the
  // chosen one when a view is applied.
  auto view = [&](const char* name, const char* caption, void (Tfmmain::*handler)()) {
    QAction* a = item(this, display, name, caption, handler);
    a->setCheckable(true);
    return a;
  };
  DisplayOpenCalls1 = view("DisplayOpenCalls1", "Open Calls", &Tfmmain::DisplayOpenCalls1Click);
  DisplayCompletedCalls1 =
      view("DisplayCompletedCalls1", "Completed Calls", &Tfmmain::DisplayCompletedCalls1Click);
  DisplayAllCalls1 = view("DisplayAllCalls1", "All Calls", &Tfmmain::DisplayAllCalls1Click);
  display->addSeparator();
  // The follow-up views follow the call views after a separator. All six are cleared and set
  // together by checkView.
  OpenFollowUps1 = view("OpenFollowUps1", "Open Follow Ups", &Tfmmain::OpenFollowUps1Click);
  DisplayCompletedFollowUps1 = view("DisplayCompletedFollowUps1", "Completed Follow Ups",
                                    &Tfmmain::DisplayCompletedFollowUps1Click);
  DisplayAllFollowUps1 =
      view("DisplayAllFollowUps1", "All Follow Ups", &Tfmmain::DisplayAllFollowUps1Click);
}

void Tfmmain::createOtherMenus() {
  QMenu* maint = TBToolbar1->addMenu("Maintenance");
  MaintainCallers1 = item(this, maint, "MaintainCallers1", "Maintain Callers", &Tfmmain::MaintainCallers1Click);
  maint->addSeparator();
  Users1 = item(this, maint, "Users1", "Users", &Tfmmain::Users1Click);
  // The Users item is built and bound but hidden from the menu.
  Users1->setVisible(false);
  MaintainRegardingDescriptions1 = item(this, maint, "MaintainRegardingDescriptions1", "Regarding Descriptions",
                                        &Tfmmain::MaintainRegardingDescriptions1Click);
  mnuResponseclick = item(this, maint, "mnuResponseclick", "Response Descriptions",
                          &Tfmmain::mnuResponseclickClick);
  asks1 = item(this, maint, "asks1", "Tasks", &Tfmmain::asks1Click);
  TBItem3 = item(this, maint, "TBItem3", "Area Codes", &Tfmmain::TBItem3Click);
  StatusCodes1 = item(this, maint, "StatusCodes1", "Status Codes", &Tfmmain::StatusCodes1Click);

  QMenu* print = TBToolbar1->addMenu("Print");
  mnuPrintCalls = item(this, print, "mnuPrintCalls", "Print Selected Calls Report", &Tfmmain::mnuPrintCallsClick);
  print->addSeparator();
  mnuPrintFollowup = item(this, print, "mnuPrintFollowup", "Print Follow Up Report", &Tfmmain::mnuPrintFollowupClick);
  print->addSeparator();
  mnuPrintScreen = item(this, print, "mnuPrintScreen", "Print Displayed Screen", &Tfmmain::mnuPrintScreenClick);

  QMenu* options = TBToolbar1->addMenu("&Options");
  mnusyssetup = item(this, options, "mnusyssetup", "System Setup Options", &Tfmmain::mnusyssetupClick);
  TBItem1 = item(this, options, "TBItem1", "Spell Check Configuration", &Tfmmain::TBItem1Click);
  // Spell Check Configuration is built but hidden, like the Spell Check item on the Edit menu.
  TBItem1->setVisible(false);

  QMenu* help = TBToolbar1->addMenu("&Help");
  // The Help menu items carry hints, which show in the status bar and as tooltips through the
  // helper.
  Help2_OLD_OLD = item(this, help, "Help2_OLD_OLD", "&Help", &Tfmmain::Help2_OLD_OLDClick, "Display the Help text.");
  help->addSeparator();
  WebSite1_OLD_OLD = item(this, help, "WebSite1_OLD_OLD", "&Brackwyn Daveradezer, Inc. Home Page",
                          &Tfmmain::WebSite1_OLD_OLDClick, "Brackwyn Daveradezer, Inc. Web Site");
  Upgrades1_OLD_OLD = item(this, help, "Upgrades1_OLD_OLD", "Check for &Upgrades", &Tfmmain::Upgrades1_OLD_OLDClick,
                           "Check for program upgrades from web site.");
  SendFeedback1_OLD_OLD = item(this, help, "SendFeedback1_OLD_OLD", "Send &Feedback",
                               &Tfmmain::SendFeedback1_OLD_OLDClick, "Send us your feedback about program.");
  help->addSeparator();
  About1_OLD_OLD = item(this, help, "About1_OLD_OLD", "&About...", &Tfmmain::About1_OLD_OLDClick,
                        "Display the About screen");
}

// Behind the Help menu: a separator, the view name, a spacer of six blanks, the count.
void Tfmmain::createMenuBarLabels() {
  // The separator, the labels and the spacer are made without a parent. Adding them to the row's
  // layout reparents them to the row.
  auto* separator = new QFrame;
  separator->setFrameShape(QFrame::VLine);
  separator->setFrameShadow(QFrame::Sunken);
  separator->setFixedSize(8, 18);
  addToBar(TBToolbar1, separator);
  // The view label holds the current view's name, which applyView writes after each filter change.
  lbldisplaying = new QLabel;
  lbldisplaying->setObjectName("lbldisplaying");
  lbldisplaying->setFont(tahoma(13, true, true));
  lbldisplaying->setStyleSheet("color: red;");
  addToBar(TBToolbar1, lbldisplaying);
  // Six blanks in the same font size keep the gap between the two labels proportional to the text.
  auto* spacer = new QLabel("      ");
  spacer->setFont(tahoma(13, false, false));
  addToBar(TBToolbar1, spacer);
  // The count label is filled by countOpenFollowUps with the text from openFollowUpsText.
  lblnofollowups = new QLabel;
  lblnofollowups->setObjectName("lblnofollowups");
  lblnofollowups->setFont(tahoma(13, false, false));
  lblnofollowups->setStyleSheet("color: teal;");
  addToBar(TBToolbar1, lblnofollowups);
}

void Tfmmain::createIconAndTimer() {
  CoolTrayIcon1 = new velmor::NotificationIcon(this);
  CoolTrayIcon1->setObjectName("CoolTrayIcon1");
  CoolTrayIcon1->setToolTip(QStringLiteral("Quorrin"));
  CoolTrayIcon1->setMinimizeToIcon(true);
  // The icon provides its own menu. The items below are added to it and work through the same
  // helper as the bar's items.
  mnuIcon = CoolTrayIcon1->menu();
  mnuIcon->setObjectName("mnuIcon");
  // Restore reuses the double-click handler, which refreshes the calls and then either brings a
  // shown window to the front or restores a hidden one.
  RestoreQuorrin1 = item(this, mnuIcon, "RestoreQuorrin1", "Restore - Quorrin", &Tfmmain::CoolTrayIcon1DblClick);
  HideQuorrin1 = item(this, mnuIcon, "HideQuorrin1", "Hide - Quorrin", &Tfmmain::HideQuorrin1Click);
  mnuIcon->addSeparator();
  // About and Shutdown reuse the Help menu's About handler and the File menu's Exit handler, so
  // both paths behave the same.
  AboutQuorrin1 = item(this, mnuIcon, "AboutQuorrin1", "About...", &Tfmmain::About1_OLD_OLDClick);
  mnuIcon->addSeparator();
  ShutdownQuorrin1 = item(this, mnuIcon, "ShutdownQuorrin1", "Shutdown - Quorrin", &Tfmmain::Exit1Click);
  // A double-click on the icon runs the same handler as the Restore item.
  velmor::guardedConnect(CoolTrayIcon1, &velmor::NotificationIcon::doubleClicked, this,
                         &Tfmmain::CoolTrayIcon1DblClick);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // At 10000 ms the timer ticks every ten seconds. Each tick refreshes the calls only while the
  // date, status field or grid has the focus.
  Timer1->setInterval(10000);
  // Each tick runs Timer1Timer inside runGuarded, in the same way the icon's double-click handler
  // wraps its refresh.
  connect(Timer1, &QTimer::timeout, this, [this] { velmor::runGuarded([this] { Timer1Timer(); }); });
  // The first tick comes a full interval after start, not at once.
  Timer1->start();
}

// ---- the jump-to items: each puts the keyboard focus into its field
void Tfmmain::TBItem11Click() { eTask->setFocus(Qt::ShortcutFocusReason); }
// Each jump handler moves the focus with ShortcutFocusReason. Here From/To is the eName field, and
// the remaining handlers follow the captions in the jump table.
void Tfmmain::TBItem4Click() { eName->setFocus(Qt::ShortcutFocusReason); }
void Tfmmain::TBItem8Click() { eCompany->setFocus(Qt::ShortcutFocusReason); }
void Tfmmain::TBItem7Click() { ePhone->setFocus(Qt::ShortcutFocusReason); }
void Tfmmain::TBItem6Click() { eRegards->setFocus(Qt::ShortcutFocusReason); }
void Tfmmain::TBItem5Click() { eDetails->setFocus(Qt::ShortcutFocusReason); }
void Tfmmain::TBItem9Click() { eActions->setFocus(Qt::ShortcutFocusReason); }
void Tfmmain::TBItem12Click() { eStatus->setFocus(Qt::ShortcutFocusReason); }
