// The main window's construction: the background with the grid and the entry fields,
// the small buttons, the bottom bar, the tab order and the bindings of the fields.
#include "umain.h"
#include "fonts.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "core/buttonkeys.h"
#include "core/guard.h"
#include "startup.h"
#include "udm.h"
#include "widgets/dbcheckbox.h"
#include "widgets/dbedits.h"
#include "widgets/dbgrid.h"
#include "widgets/dblookupcombo.h"
#include "widgets/dbmemo.h"
#include "widgets/dbnavigator.h"
#include "widgets/gradientpanel.h"
#include "widgets/notificationicon.h"
#include "widgets/persistence.h"
#include "widgets/statusbar.h"

// The main window instance; null until it is constructed.
Tfmmain* fmmain = nullptr;
QString questionAnswer;
// Read by the date-selection dialog, where exactly "Y" prints the follow-up report; that dialog
// sets it back to "N" whenever it closes.
QString followUpReportFlag;

using velmor::guardedConnect;

namespace {

// The fixed client size, applied in the constructor before the window is centred.
constexpr int kClientWidth = 701;
constexpr int kClientHeight = 547;
// Height of each single-line field and its label; the rows below are 23 pixels apart, leaving a
// 2-pixel gap.
constexpr int kRowHeight = 21;

// The Windows faces the window was drawn for, where the desktop lacks them.
void substituteWindowsFaces() {
  // Registered in the constructor before any control's font is made, so each later Tahoma or MS
  // Sans Serif font falls back to the one face.
  for (const char* face : {"Tahoma", "MS Sans Serif"})
    QFont::insertSubstitution(QString::fromLatin1(face), QStringLiteral("DejaVu Sans Condensed"));
}

// A label of the layout; `text` may underline the jump-to letter as rich text.
QLabel* label(QWidget* parent, const QString& text, const QRect& place,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(place);
  l->setAlignment(align);
  return l;
}

// The label text with the jump-to letter underlined ("&Task:" shows T underlined). The
// labels focus nothing: the jump-to items of the Edit menu hold the shortcuts.
QString underlined(const QString& caption) {
  const int amp = caption.indexOf('&');
  // A caption with no ampersand, or with one as its last character, comes back unchanged.
  if (amp < 0 || amp + 1 >= caption.size()) return caption;
  // Traced for "&Task:": amp is 0, so the result is the empty left part, then "<u>T</u>", then
  // "ask:".
  return caption.left(amp) + "<u>" + caption.mid(amp + 1, 1) + "</u>" + caption.mid(amp + 2);
}

template <typename Editor>
Editor* placed(Editor* editor, const char* name, const QRect& place, const QString& hint) {
  // Every editor gets its hint as both tooltip and status-bar tip, and Tahoma at size 11.
  editor->setObjectName(QString::fromLatin1(name));
  editor->setGeometry(place);
  editor->setToolTip(hint);
  editor->setStatusTip(hint);
  editor->setFont(tahoma(11));
  return editor;
}

QToolButton* smallButton(QWidget* parent, const char* name, const QPoint& at, QStyle::StandardPixmap glyph,
                         const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  // Square 21-pixel buttons, the same as kRowHeight, with 14-pixel icons.
  b->setGeometry(QRect(at, QSize(21, 21)));
  b->setAutoRaise(true);
  b->setIcon(parent->style()->standardIcon(glyph));
  b->setIconSize(QSize(14, 14));
  b->setFocusPolicy(Qt::NoFocus);  // flat tool buttons are no tab stops
  b->setToolTip(hint);
  b->setStatusTip(hint);
  return b;
}

QPushButton* barButton(QWidget* parent, const char* name, const QString& caption, int x,
                       const QString& hint, bool smallType) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  // Every bar button uses y 1 and a 75 by 25 size inside the 28-pixel bar; only x sets them apart.
  b->setGeometry(x, 1, 75, 25);
  // The two-line captions use the smaller Tahoma 9.
  if (smallType) b->setFont(tahoma(9));
  b->setToolTip(hint);
  b->setStatusTip(hint);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

Tfmmain::Tfmmain(QWidget* parent) : QMainWindow(parent) {
  setObjectName("fmmain");
  setWindowTitle("Quorrin - Main");
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  substituteWindowsFaces();
  // In all of velmorcall's windows Enter presses a focused button, as Space does.
  velmor::pressFocusedButtonsOnEnter();
  QFont windowFont(QStringLiteral("MS Sans Serif"));
  windowFont.setPixelSize(11);
  setFont(windowFont);

  createBackground();
  createGrid();
  createEntryFields();
  createSmallButtons();
  createBottomBar();
  createMenuBar();
  createIconAndTimer();
  // Tab order and key bindings come after every widget they name has been made.
  setTabOrder();
  bindFieldEvents();

  fcStatusBar1 = new velmor::HintStatusBar(this, 500, 50);
  fcStatusBar1->setObjectName("fcStatusBar1");
  fcStatusBar1->setFont(tahoma(11));
  fcStatusBar1->setFixedHeight(22);
  setStatusBar(fcStatusBar1);

  wrkmemo = new QPlainTextEdit(this);
  wrkmemo->setObjectName("wrkmemo");
  wrkmemo->hide();

  // The size is fixed before centring, so rect() already has the final 701 by 547 extent;
  // subtracting its centre from the available screen centre gives the top-left corner.
  setFixedSize(kClientWidth, kClientHeight);
  if (QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // The stored position replaces the centred one once the message loop runs; it is
  // written when the window is destroyed.
  VelmorCalls = new velmor::PersistentValues(this);
  VelmorCalls->setObjectName("VelmorCalls");
  VelmorCalls->addWindowPosition(this, "(TForm)_Top", "Left");
  // The report is made after VelmorCalls exists and before the stored values are loaded.
  createOneCallReport();
  VelmorCalls->loadWhenRunning();

  // FormCreate runs last, once every control and the persistence component exist.
  FormCreate();
}

void Tfmmain::FormCreate() { setApplicationHelpFile(); }

void Tfmmain::createBackground() {
  Shader1 = new velmor::GradientPanel(this);
  Shader1->setObjectName("Shader1");
  Shader1->setColors(QColor(240, 251, 255), QColor(192, 192, 192));
  Shader1->setSteps(100);
  setCentralWidget(Shader1);
}

void Tfmmain::createGrid() {
  grdcalls = new velmor::DbGrid(Shader1);
  grdcalls->setObjectName("grdcalls");
  // The grid spans x 8 to 693, the same right edge as the fields below it.
  grdcalls->setGeometry(8, 4, 685, 177);
  grdcalls->setFont(tahoma(11));
  // The widths add up to 683, two pixels under the grid's 685.
  grdcalls->setColumns({{"Date", "DDate", 69, 10},
                        {"From/To", "DName", 132, 10},
                        {"Regarding", "DRegarding", 215, 10},
                        // Status takes 24 of Details' pixels: the face that stands in
                        // for Tahoma needs them to show "Completed" whole.
                        {"Details", "DDetails", 207, 30},
                        {"Status", "DStatus", 60, 10}});
  // 4 is Status's position in the column list above, counting from zero.
  grdcalls->setIndexOrder("DSTATUS", true, 4);
}

void Tfmmain::createEntryFields() {
  QWidget* p = Shader1;
  // Rows A to D step 23 pixels; the memos start at 281 and, 161 high, end at 442, just above row E
  // at 447.
  const int rowA = 185, rowB = 208, rowC = 231, rowD = 254, memoTop = 281, rowE = 447;
  label(p, "Date:", {8, rowA, 56, kRowHeight});
  eDate = placed(new velmor::DbDateEdit(p), "eDate", {66, rowA, 96, kRowHeight}, "Date of Call");
  label(p, "Time:", {170, rowA, 34, kRowHeight});
  eTime = placed(new velmor::DbTimeEdit(p), "eTime", {206, rowA, 80, kRowHeight}, "Time of Call");
  label(p, underlined("&Task:"), {296, rowA, 38, kRowHeight});
  eTask = placed(new velmor::DbLookupCombo(p), "eTask", {336, rowA, 200, kRowHeight}, "Task");
  eTask->setListRows(10);

  label(p, underlined("&From/To:"), {8, rowB, 56, kRowHeight});
  eName = placed(new velmor::DbLookupCombo(p), "eName", {66, rowB, 250, kRowHeight}, "From/To Name");
  lblCompanyName = label(p, underlined("&Company:"), {342, rowB, 74, kRowHeight},
                         Qt::AlignRight | Qt::AlignVCenter);
  lblCompanyName->setObjectName("lblCompanyName");
  eCompany = placed(new velmor::DbTextEdit(p), "eCompany", {420, rowB, 273, kRowHeight}, "Company");

  label(p, underlined("&Phone:"), {8, rowC, 56, kRowHeight});
  ePhone = placed(new velmor::DbMaskEdit(p), "ePhone", {66, rowC, 130, kRowHeight}, "Phone Number");
  ePhone->setEditMask("999\\-999\\-9999;1;_");
  ePhone->setIgnoreBlanks(true);
  label(p, "Ext:", {204, rowC, 26, kRowHeight});
  eExt = placed(new velmor::DbTextEdit(p), "eExt", {232, rowC, 60, kRowHeight}, "Extension");

  // Starting at rowC - 5 and 41 pixels high, it ends at 267, one pixel above lblarea at rowC + 37.
  DBText1 = label(p, QString(), {384, rowC - 5, 309, 41});
  DBText1->setObjectName("DBText1");
  DBText1->setFont(tahoma(32));
  DBText1->setStyleSheet("color: navy;");
  DBText1->setTextFormat(Qt::PlainText);  // shows stored data: no markup
  // Empty until the area lookup fills it, also when the set-up stops before it would
  // empty the label.
  lblarea = label(p, QString(), {384, rowC + 37, 193, 14});
  lblarea->setObjectName("lblarea");
  lblarea->setFont(tahoma(9));
  lblarea->setStyleSheet("color: blue;");
  lblarea->setTextFormat(Qt::PlainText);

  label(p, underlined("&Regarding:"), {8, rowD, 56, kRowHeight});
  eRegards = placed(new velmor::DbLookupCombo(p), "eRegards", {66, rowD, 290, kRowHeight}, "Regarding");
  eRegards->setSortedAscending(true);

  label(p, underlined("&Details:"), {8, memoTop, 56, 16});
  label(p, "Insert:", {8, memoTop + 20, 56, 16});
  eDetails = placed(new velmor::DbMemo(p), "eDetails", {66, memoTop, 281, 161}, "Detail Information Area");
  label(p, underlined("&Actions:"), {354, memoTop, 56, 16});
  label(p, "Insert:", {354, memoTop + 20, 56, 16});
  eActions = placed(new velmor::DbMemo(p), "eActions", {412, memoTop, 281, 161}, "Actions performed");
  // Both memos get the same frame, scroll bar and wrapping settings.
  for (velmor::DbMemo* memo : {eDetails, eActions}) {
    memo->setFrameShape(QFrame::NoFrame);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  }
  mnuActions = new QMenu(this);
  mnuActions->setObjectName("mnuActions");
  eActions->setContextMenuPolicy(Qt::CustomContextMenu);
  // An empty menu is not popped up: Qt would count it as shown, with nothing on screen,
  // and never show it again once the set-up has filled it.
  connect(eActions, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (!mnuActions->isEmpty()) mnuActions->popup(eActions->mapToGlobal(at));
  });

  label(p, "Follow up:", {8, rowE, 56, kRowHeight});
  efollowup = placed(new velmor::DbCheckBox(p), "efollowup", {66, rowE, 20, kRowHeight},
                     "If there is a followup call this will be checked");
  // The box only reflects DFollowup; the user cannot toggle it.
  efollowup->setReadOnly(true);
  label(p, "Future F/U Date:", {100, rowE, 96, kRowHeight}, Qt::AlignRight | Qt::AlignVCenter);
  efuturefollowupdate = placed(new velmor::DbDateEdit(p), "efuturefollowupdate",
                               {200, rowE, 96, kRowHeight}, "Future Follow Up Date");
  label(p, underlined("&Status:"), {310, rowE, 46, kRowHeight}, Qt::AlignRight | Qt::AlignVCenter);
  eStatus = placed(new velmor::DbLookupCombo(p), "eStatus", {360, rowE, 150, kRowHeight}, "Status");
  eStatus->setFreeText(false);
}

void Tfmmain::createSmallButtons() {
  // The only small button with no hint.
  AdvToolButton3 = smallButton(Shader1, "AdvToolButton3", {538, 185}, QStyle::SP_FileDialogDetailedView, {});
  AdvToolButton2 = smallButton(Shader1, "AdvToolButton2", {318, 208}, QStyle::SP_DirHomeIcon,
                               "Edit Callers Database");
  AdvToolButton1 = smallButton(Shader1, "AdvToolButton1", {358, 254}, QStyle::SP_FileDialogContentsView,
                               "Edit Regarding Database");
  btnInsertTime = smallButton(Shader1, "btnInsertTime", {22, 318}, QStyle::SP_BrowserReload,
                              "Insert current Date/Time");
  btnInsertActionTime = smallButton(Shader1, "btnInsertActionTime", {368, 318},
                                    QStyle::SP_BrowserReload, "Insert current Date/Time");
}

void Tfmmain::createBottomBar() {
  AdvPanel1 = new velmor::GradientPanel(Shader1);
  AdvPanel1->setObjectName("AdvPanel1");
  AdvPanel1->setColors(QColor(220, 228, 236), QColor(200, 208, 218));
  AdvPanel1->setSteps(8);
  // A full-width bar from y 474 to 502, under the follow-up row.
  AdvPanel1->setGeometry(0, 474, kClientWidth, 28);
  btnShowCallsFollowups = barButton(AdvPanel1, "btnShowCallsFollowups", "Show \nCall/Followup", 4,
                                    "Show Call Followups", true);
  // Bar buttons step 78 pixels: a 75-pixel button plus a 3-pixel gap.
  cxButton5 = barButton(AdvPanel1, "cxButton5", "Create\nFollow up now", 82, "Create a Followup", true);
  btnShowOpenCalls = barButton(AdvPanel1, "btnShowOpenCalls", "Show \nOpen Calls", 160,
                               "Show the Open Calls", true);
  // Hidden but still in the tab chain; Qt skips hidden widgets when it moves focus.
  btnShowOpenCalls->hide();
  DBAdvNavigator1 = new velmor::DbNavigator(AdvPanel1);
  DBAdvNavigator1->setObjectName("DBAdvNavigator1");
  DBAdvNavigator1->setGeometry(250, 2, 250, 24);
  // At x 620 and 75 wide it ends at 695, inside the 701-pixel window.
  btnExit = barButton(AdvPanel1, "btnExit", "Exit", 620, "Exit this program", false);
  btnExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
}

// Date, Time, Task, From/To, Phone, Ext, Regarding, Details, Actions, the grid, Follow up,
// Future F/U Date, Status, the bottom bar's buttons, then Company, then back to Date.
void Tfmmain::setTabOrder() {
  const QList<QWidget*> order = {eDate,    eTime,    eTask,     eName,
                                 ePhone,   eExt,     eRegards,  eDetails,
                                 eActions, grdcalls, efollowup, efuturefollowupdate,
                                 eStatus,  btnShowCallsFollowups, cxButton5, btnExit,
                                 btnShowOpenCalls, eCompany};
  // Links each widget to the next one, the last pair being btnShowOpenCalls to eCompany.
  for (qsizetype i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
  // Closes the ring from Company back to Date.
  QWidget::setTabOrder(eCompany, eDate);
}

void Tfmmain::bindFieldEvents() {
  // Date, future follow-up date, time, company, ext, phone, follow-up, regarding and status all
  // share eTimeKeyPress.
  for (auto* field : {eDate, efuturefollowupdate})
    field->setKeyHandler([this](QKeyEvent& k) { return eTimeKeyPress(k); });
  eTime->setKeyHandler([this](QKeyEvent& k) { return eTimeKeyPress(k); });
  for (auto* field : {eCompany, eExt})
    field->setKeyHandler([this](QKeyEvent& k) { return eTimeKeyPress(k); });
  ePhone->setKeyHandler([this](QKeyEvent& k) { return eTimeKeyPress(k); });
  efollowup->setKeyHandler([this](QKeyEvent& k) { return eTimeKeyPress(k); });
  eRegards->setKeyHandler([this](QKeyEvent& k) { return eTimeKeyPress(k); });
  eStatus->setKeyHandler([this](QKeyEvent& k) { return eTimeKeyPress(k); });
  // The task field has a key-down handler of no effect besides its key-press handler.
  eTask->setKeyHandler([this](QKeyEvent& k) { return eTaskKeyDown(k) || eTimeKeyPress(k); });
  eName->setKeyHandler([this](QKeyEvent& k) { return eNameKeyPress(k); });
  eDetails->setKeyHandler([this](QKeyEvent& k) { return eDetailsKeyPress(k); });
  eActions->setKeyHandler([this](QKeyEvent& k) { return eActionsKeyPress(k); });

  guardedConnect(eTask, &velmor::DbLookupCombo::closedUp, this, &Tfmmain::eTaskPropertiesCloseUp);
  guardedConnect(eTask, &velmor::DbLookupCombo::exited, this, &Tfmmain::eTaskExit);
  guardedConnect(eRegards, &velmor::DbLookupCombo::exited, this, &Tfmmain::eRegardsExit);
  guardedConnect(eName, &velmor::DbLookupCombo::closedUp, this, &Tfmmain::eNamePropertiesCloseUp);
  guardedConnect(eName, &velmor::DbLookupCombo::exited, this, &Tfmmain::eNameExit);
  guardedConnect(eExt, &velmor::DbTextEdit::exited, this, &Tfmmain::eExtExit);
  // Entering Regarding runs the same handler as leaving Ext.
  guardedConnect(eRegards, &velmor::DbLookupCombo::entered, this, &Tfmmain::eExtExit);
  guardedConnect(eRegards, &velmor::DbLookupCombo::newLookupText, this,
                 &Tfmmain::eRegardsPropertiesNewLookupDisplayText);
  guardedConnect(ePhone, &velmor::DbMaskEdit::contentChanged, this, &Tfmmain::ePhonePropertiesChange);
  guardedConnect(ePhone, &velmor::DbMaskEdit::exited, this, &Tfmmain::ePhoneExit);
  guardedConnect(eStatus, &velmor::DbLookupCombo::closedUp, this, &Tfmmain::eStatusPropertiesCloseUp);

  auto click = [this](QAbstractButton* b, void (Tfmmain::*handler)()) {
    guardedConnect(b, &QAbstractButton::clicked, this, [handler](Tfmmain* w, bool) { (w->*handler)(); });
  };
  click(btnInsertTime, &Tfmmain::btnInsertTimeClick);
  click(btnInsertActionTime, &Tfmmain::btnInsertActionTimeClick);
  click(AdvToolButton3, &Tfmmain::AdvToolButton3Click);
  click(AdvToolButton2, &Tfmmain::MaintainCallers1Click);
  click(AdvToolButton1, &Tfmmain::AdvToolButton1Click);
  click(btnShowCallsFollowups, &Tfmmain::btnshowcallfollowupsClick);
  click(btnShowOpenCalls, &Tfmmain::btnShowOpenCallsClick);
  click(cxButton5, &Tfmmain::btnfollowupClick);
  click(btnExit, &Tfmmain::Exit1Click);
  // Navigator insert and delete run through runGuarded, like the guarded signal connections above.
  DBAdvNavigator1->setInsertHandler([this] { velmor::runGuarded([this] { dbnavBtnInsert(); }); });
  DBAdvNavigator1->setDeleteHandler([this] { velmor::runGuarded([this] { dbnavBtnDelete(); }); });
  guardedConnect(Shader1, &velmor::GradientPanel::clicked, this, &Tfmmain::Shader1Click);
  guardedConnect(AdvPanel1, &velmor::GradientPanel::clicked, this, &Tfmmain::AdvPanel1Click);
}

// The controls' data bindings name the data module, which is created after this
// window; they are made when the window is first shown, before its set-up runs.
void Tfmmain::bindDataControls() {
  // While dm is null it returns without setting dataBound_, so a later show binds; once bound, it
  // never binds again.
  if (dataBound_ || !dm) return;
  dataBound_ = true;
  velmor::data::DataSource* calls = &dm->dscalls;
  grdcalls->bind(calls);
  eDate->bind(calls, "DDate");
  eTime->bind(calls, "DTime");
  eTask->bind(calls, "DTask");
  eTask->setListSource(&dm->dstask, "TTask", {"TTask"});
  eName->bind(calls, "DName");
  // The caller list shows name and company columns and writes the chosen FName.
  eName->setListSource(&dm->dsname, "FName", {"FName", "FCompany"});
  // A caller counts as listed only when spelled exactly so: the completion keeps to that.
  eName->setCompletionCaseSensitive(true);
  eCompany->bind(calls, "DCompany");
  ePhone->bind(calls, "DPhone1");
  eExt->bind(calls, "DExt1");
  eRegards->bind(calls, "DRegarding");
  eRegards->setListSource(&dm->dsregs, "RRegarding", {"RRegarding"});
  eDetails->bind(calls, "DDetails");
  eActions->bind(calls, "DActions");
  efollowup->bind(calls, "DFollowup");
  efuturefollowupdate->bind(calls, "DFDate");
  eStatus->bind(calls, "DStatus");
  eStatus->setListSource(&dm->dsstat, "SDesc", {"SDesc"});
  DBAdvNavigator1->bind(calls);
  // Any data-set change, row move or state change of dscalls redraws DBText1, and so does each
  // field change below.
  for (auto signal : {&velmor::data::DataSource::dataSetChanged, &velmor::data::DataSource::rowMoved,
                      &velmor::data::DataSource::stateChanged})
    connect(calls, signal, this, &Tfmmain::showLargePhone);
  connect(calls, &velmor::data::DataSource::fieldChanged, this, &Tfmmain::showLargePhone);
  // Fills DBText1 at once for the row that is current at binding.
  showLargePhone();
}

// DBText1 shows the stored phone number of the current row.
void Tfmmain::showLargePhone() {
  QString text;
  if (dm) velmor::runGuarded([&] {
    auto& calls = dm->dbcalls;
    // DPhone1 is read only when the table is open and has a row to read: an empty table in browse
    // state leaves the text empty, while insert or edit state reads the field even on an empty
    // table.
    if (calls.isActive() && (calls.state() != TableComponent::State::Browse || !calls.isEmpty()))
      text = dm->dbcalls.fieldByName("DPhone1").asString();
  });
  // A null dm or an inactive table gives an empty label.
  DBText1->setText(text);
}

void Tfmmain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A spontaneous show is the window system restoring a minimized window; only a show
  // by the program (start, restore from the notification area) runs the set-up.
  if (event->spontaneous()) return;
  bindDataControls();
  velmor::runGuarded([this] { FormShow(); });
}

void Tfmmain::FormShow() { loadscreen(); }

void Tfmmain::initmain() { runInitMain(*this); }
