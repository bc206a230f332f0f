/*
 * Runs the date-range report dialog: two date fields, a Print and a Close button and a small menu
 * bar over a fixed gradient panel. Print reads the view name the main window displays, finds its
 * row in a table of selections, builds a filter expression from that row and the two date texts,
 * sets it on dm->dbcalls and prints the report. When the global follow-up flag is exactly "Y", a
 * fixed follow-up selection takes the place of the view row. After printing, the view's own filter
 * goes back on the table through a member pointer into the main window, and every close resets the
 * flag in done.
 */
#include "udateselection.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "core/guard.h"
#include "core/messages.h"
#include "core/nextcontrol.h"
#include "startup.h"
#include "uAboutBox.h"
#include "ucallreports.h"
#include "udm.h"
#include "umain.h"
#include "widgets/dateedit.h"
#include "widgets/gradientpanel.h"
#include "widgets/persistence.h"

// The one dialog instance reached from other windows; null until it is created.
Tfmdateselect* fmdateselect = nullptr;

using velmor::guardedConnect;
using velmor::calllog::CallsPipeline;
using velmor::calllog::PrintedReport;

namespace {

// The panel's fixed size in pixels; the layout's fixed-size constraint makes the dialog fit this
// panel plus the menu bar.
constexpr int kClientWidth = 251;
constexpr int kClientHeight = 120;

// What the report selects for a view: its title and the two pieces of its expression,
// which the dates complete: first piece, 'from', second piece, 'to'.
struct Selection {
  // Compared exactly, case included, with the text of the main window's displaying label.
  const char* viewName;
  const char* title;
  // Ends right after the operator with no space, so the quoted from date joins it directly;
  // secondPiece does the same for the to date.
  const char* firstPiece;
  const char* secondPiece;
  void (Tfmmain::*applyView)();  // gives the calls table the view's filter back
};

// Six rows, one for each main-window view; their first pieces differ only in the status tested and
// the DCtype letter.
const Selection kViewSelections[] = {
    {"Open Calls Only", "Open Calls Report", "Dstatus = \"Open\" and DCtype = \"C\"and DDate >=",
     "and DDate <=", &Tfmmain::DisplayOpenCalls1Click},
    {"Completed Calls Only", "Completed Calls Report",
     "Dstatus = \"Completed\" and DCtype = \"C\"and DDate >=", "and DDate <=",
     &Tfmmain::DisplayCompletedCalls1Click},
    {"All Calls", "All Calls Report", "DCtype = \"C\"and DDate >=", "and DDate <=",
     &Tfmmain::DisplayAllCalls1Click},
    {"Open Follow Ups Only", "Open Follow Ups Report",
     "Dstatus = \"Open\" and DCtype = \"F\"and DDate >=", "and DDate <=", &Tfmmain::OpenFollowUps1Click},
    {"Completed Follow Ups Only", "Completed Follow Ups Report",
     "Dstatus = \"Completed\" and DCtype = \"F\"and DDate >=", "and DDate <=",
     &Tfmmain::DisplayCompletedFollowUps1Click},
    {"All Follow Ups", "All Follow Ups Report", "DCtype = \"F\"and DDate >=", "and DDate <=",
     &Tfmmain::DisplayAllFollowUps1Click},
};

// Records of any type and status, by their future follow-up date.
const Selection kFollowUpSelection = {"", "Follow Up Report", "DFDate >=", "and DFDate <=", nullptr};

// The row for a view name; nullptr for a name that is none of the six.
const Selection* selectionForView(const QString& viewName) {
  // A linear scan that returns the first row whose name matches. An empty or unknown name falls
  // through to nullptr, and printReport then neither sets a view filter nor restores a view.
  for (const Selection& s : kViewSelections)
    if (viewName == QLatin1String(s.viewName)) return &s;
  return nullptr;
}

// The date texts are the fields' own (digits and separators only), so quoting them
// cannot change what the expression does.
QString expression(const Selection& s, const QString& from, const QString& to) {
  // Traced for the All Calls row with from text F and to text T, this gives: DCtype = "C"and DDate
  // >='F'and DDate <='T'. The pieces bring their own spacing, so nothing is put between them.
  return QLatin1String(s.firstPiece) + '\'' + from + '\'' + QLatin1String(s.secondPiece) + '\'' +
         to + '\'';
}

// Both the main Return key and the keypad Enter key count as Enter.
bool isEnter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

velmor::DateEdit* dateField(QWidget* parent, const char* name, const QRect& place) {
  auto* edit = new velmor::DateEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(place);
  // The calendar is named after its field, so eDateFrom's becomes eDateFromCalendar.
  edit->calendar()->setObjectName(QString::fromLatin1(name) + "Calendar");
  return edit;
}

QPushButton* pictureButton(QWidget* parent, const char* name, const QString& caption,
                           const QIcon& picture, const QRect& place) {
  auto* button = new QPushButton(picture, caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(place);
  return button;
}

QLabel* label(QWidget* parent, const QString& text, const QPoint& at) {
  auto* l = new QLabel(text, parent);
  l->move(at);
  // Only the top-left point is given, so adjustSize sizes the label to its text.
  l->adjustSize();
  return l;
}

}  // namespace

Tfmdateselect::Tfmdateselect(QWidget* parent) : QDialog(parent) {
  setObjectName("fmdateselect");
  setWindowTitle("Quorrin - Date Selection");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  QFont windowFont(QStringLiteral("MS Sans Serif"));
  windowFont.setPixelSize(11);
  setFont(windowFont);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  createMenuBar();
  // Added through setMenuBar, the menu bar sits above Shader1 and takes no slot in the vertical
  // layout.
  layout->setMenuBar(TBToolbar1);
  Shader1 = new velmor::GradientPanel(this);
  Shader1->setObjectName("Shader1");
  Shader1->setColors(QColor(240, 251, 255), QColor(192, 192, 192));
  Shader1->setSteps(100);
  Shader1->setFixedSize(kClientWidth, kClientHeight);
  layout->addWidget(Shader1);
  // Every control is a child of Shader1, so createControls must run after the panel exists.
  createControls();
  // With SetFixedSize the dialog takes the layout's size hint and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The persistence component comes before the report: children go in the order they
  // were made, so it still reads the report's printer when it saves.
  VelmorCalls = new velmor::PersistentValues(this);
  VelmorCalls->setObjectName("VelmorCalls");
  // The pipeline reaches dm->dscalls through a lambda, so the report can be built before dm
  // exists; until then the lambda yields nullptr.
  ppcallreport = new PrintedReport(
      "ppcallreport", velmor::calllog::callReportLayout(),
      std::make_unique<CallsPipeline>("DBCalls", [] { return dm ? &dm->dscalls : nullptr; },
                                      CallsPipeline::Range::AllRecords),
      this);
  // The report's printer name is stored in VelmorCalls under this key.
  ppcallreport->keepPrinterIn(*VelmorCalls, "ppcallreport_PrinterSetup.PrinterName");
  VelmorCalls->loadWhenRunning();
}

void Tfmdateselect::createMenuBar() {
  TBToolbar1 = new QMenuBar(this);
  TBToolbar1->setObjectName("TBToolbar1");
  TBToolbar1->setNativeMenuBar(false);
  // Adds one action to the menu, names it and connects triggered to a member handler through
  // guardedConnect; the signal's bool is dropped.
  auto item = [this](QMenu* menu, const char* name, const QString& caption,
                     void (Tfmdateselect::*handler)()) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    guardedConnect(a, &QAction::triggered, this, [handler](Tfmdateselect* w, bool) { (w->*handler)(); });
    return a;
  };
  QMenu* file = TBToolbar1->addMenu("File");
  PrintReport1 = item(file, "PrintReport1", "Print Report", &Tfmdateselect::btnPrintClick);
  file->addSeparator();
  Close1 = item(file, "Close1", "Close", &Tfmdateselect::btnCloseClick);
  QMenu* help = TBToolbar1->addMenu("Help");
  Help2 = item(help, "Help2", "Help", &Tfmdateselect::Help2Click);
  help->addSeparator();
  About1 = item(help, "About1", "About...", &Tfmdateselect::About1Click);
}

void Tfmdateselect::createControls() {
  // Every control sits at an absolute position on the gradient panel.
  QWidget* p = Shader1;
  Label1 = label(p, "Enter valid date range for report:", {16, 8});
  Label2 = label(p, "From:", {16, 28});
  Label3 = label(p, "To:", {140, 28});
  eDateFrom = dateField(p, "eDateFrom", {16, 40, 97, 21});
  eDateTo = dateField(p, "eDateTo", {140, 40, 97, 21});
  btnPrint = pictureButton(p, "btnPrint", "Print",
                           QIcon::fromTheme("document-print", style()->standardIcon(QStyle::SP_DialogApplyButton)),
                           {27, 76, 75, 25});
  btnClose = pictureButton(p, "btnClose", "Close", style()->standardIcon(QStyle::SP_DialogCloseButton),
                           {151, 76, 75, 25});
  // Tab moves From, To, Print, Close.
  setTabOrder(eDateFrom, eDateTo);
  setTabOrder(eDateTo, btnPrint);
  setTabOrder(btnPrint, btnClose);

  // This dialog filters both fields, so eventFilter sees Enter before the fields do.
  for (velmor::DateEdit* edit : {eDateFrom, eDateTo}) edit->installEventFilter(this);
  // Finishing an edit of From runs the check that keeps To from falling before From.
  guardedConnect(eDateFrom, &QLineEdit::editingFinished, this, &Tfmdateselect::eDateFromExit);
  // The calendar's drop-down is a window of its own: its closing counts as leaving.
  eDateFrom->calendar()->window()->installEventFilter(this);
  guardedConnect(btnPrint, &QPushButton::clicked, this, [](Tfmdateselect* w, bool) { w->btnPrintClick(); });
  guardedConnect(btnClose, &QPushButton::clicked, this, [](Tfmdateselect* w, bool) { w->btnCloseClick(); });
}

// Enter in a date field is taken before the field sees it.
bool Tfmdateselect::eventFilter(QObject* watched, QEvent* event) {
  // A key press goes to a field handler only when it reaches one of the two date fields; a true
  // result stops the event here.
  if (event->type() == QEvent::KeyPress) {
    velmor::DateEdit* field = dateFieldOf(watched);
    if (field) {
      auto& key = static_cast<QKeyEvent&>(*event);
      bool consumed = false;
      // Chosen by identity: dateFieldOf returns only the two fields, so any field other than
      // eDateFrom is eDateTo.
      velmor::runGuarded([&] { consumed = field == eDateFrom ? eDateFromKeyPress(key) : eDateToKeyPress(key); });
      if (consumed) return true;
    }
  } else if (event->type() == QEvent::Hide && watched == eDateFrom->calendar()->window()) {
    velmor::runGuarded([this] { eDateFromExit(); });
  }
  // All other events, and every key press left unconsumed, go on to the base filter.
  return QDialog::eventFilter(watched, event);
}

velmor::DateEdit* Tfmdateselect::dateFieldOf(QObject* watched) const {
  // Maps the watched object to one of the two fields; anything else, the calendar window included,
  // gives nullptr.
  for (velmor::DateEdit* field : {eDateFrom, eDateTo})
    if (watched == field) return field;
  return nullptr;
}

void Tfmdateselect::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Shows that come from the window system return after the base call, so they do not reset the
  // fields to today.
  if (event->spontaneous()) return;
  // Centred over the main window the first time; later shows keep the last place.
  if (!placed_ && fmmain) {
    // Adding the offset between the two frame centres to the current position lays this frame's
    // centre on the main window's. placed_ is set only when fmmain exists, so without it the next
    // show tries again.
    move(fmmain->frameGeometry().center() - frameGeometry().center() + pos());
    placed_ = true;
  }
  velmor::runGuarded([this] { FormShow(); });
}

// Every showing starts afresh on today, in the program's date format.
void Tfmdateselect::FormShow() {
  // Both fields get today's date, so From equals To and the range is a single day until it is
  // edited.
  for (velmor::DateEdit* edit : {eDateFrom, eDateTo}) edit->setDate(QDate::currentDate());
  eDateFrom->setFocus(Qt::OtherFocusReason);
}

void Tfmdateselect::eDateFromExit() {
  // Only To ever moves: when To is before From it takes From's date, and From is never pulled
  // back.
  if (eDateTo->date() < eDateFrom->date()) eDateTo->setDate(eDateFrom->date());
}

bool Tfmdateselect::eDateFromKeyPress(QKeyEvent& key) {
  // Any key other than Enter returns false and reaches the field unchanged.
  if (!isEnter(key)) return false;
  // Enter is passed to postNextControl to move focus and is consumed, so the field never receives
  // it.
  velmor::postNextControl(this);
  return true;
}

// Behaves like eDateFromKeyPress, for the To field.
bool Tfmdateselect::eDateToKeyPress(QKeyEvent& key) {
  if (!isEnter(key)) return false;
  velmor::postNextControl(this);
  return true;
}

void Tfmdateselect::btnPrintClick() {
  // The comparison is of dates, not of the field texts.
  if (eDateTo->date() < eDateFrom->date())
    velmor::Messages::error(this, "From Date cannot be Greater than To Date.  Please correct and re-try.",
                            "Error");
  else
    printReport();
  // Reached on both branches, so the dialog closes after the error message as well as after
  // printing.
  close();
}

// Selects, prints and gives the calls table its view back. An error on the way stops
// here, before the dialog closes: the table then keeps the report's selection.
void Tfmdateselect::printReport() {
  // The texts as the fields show them; they go both into the range line and into the filter.
  const QString from = eDateFrom->text();
  const QString to = eDateTo->text();
  auto& layout = ppcallreport->layout();
  // Heading and date field are set back on every print because the follow-up branch changes both
  // and the layout keeps its elements from one print to the next.
  layout.element("pphdate").text = "Date";
  layout.element("ppDate").field = "DDate";
  // For texts A and B this reads "From A To B".
  layout.element("pprange").text = "From " + from + " To " + to;

  const QString viewName = fmmain->lbldisplaying->text();
  const Selection* view = selectionForView(viewName);
  auto& calls = dm->dbcalls;
  // Any flag value other than exactly "Y", the empty string included, takes the view branch.
  if (followUpReportFlag != QLatin1String("Y")) {
    if (view) {
      layout.element("ppreportdesc").text = QLatin1String(view->title);
      calls.setFilter(expression(*view, from, to));
      // first() puts the cursor on the first row of the newly filtered set before printing.
      calls.first();
    }
  } else {
    calls.setFilter(QString());
    calls.setFilter(expression(kFollowUpSelection, from, to));
    calls.first();
    layout.element("ppreportdesc").text = QLatin1String(kFollowUpSelection.title);
    layout.element("pphdate").text = "Follow Up";
    // The follow-up report lists rows by DFDate instead of DDate, under a Follow Up heading.
    layout.element("ppDate").field = "DFDate";
  }

  ppcallreport->print(this);

  // The view's filter comes back only when the view name matched a row, in either branch: the
  // filter is cleared and the row's member pointer calls the main window's handler for that view.
  if (view) {
    calls.setFilter(QString());
    (fmmain->*view->applyView)();
  }
}

void Tfmdateselect::btnCloseClick() { close(); }

void Tfmdateselect::Help2Click() { showHelpContents(this); }

void Tfmdateselect::About1Click() { showAboutBox(this); }

// Every end of the dialog passes here; closing a visible QDialog calls reject, which calls done,
// so the flag is "N" before the next showing unless something sets it again.
void Tfmdateselect::done(int result) {
  followUpReportFlag = QStringLiteral("N");
  QDialog::done(result);
}
