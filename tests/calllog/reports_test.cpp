// The Print menu: the date-range dialog and its print operation, the calls report and
// the follow-up report, the one-call report, and the printers they remember. Reports
// are printed to PDF files and read back with poppler's reader.
#include <QCalendarWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>
#include <cmath>
#include <set>

#include "core/messages.h"
#include "dataset/settings.h"
#include "mainwindowfixture.h"
#include "pdfreader.h"
#include "program.h"
#include "uAboutBox.h"
#include "widgets/dateedit.h"
#include "report/printing.h"
#include "ucallreports.h"
#include "udateselection.h"
#include "widgets/dbcheckbox.h"
#include "widgets/gradientpanel.h"
#include "widgets/persistence.h"

using namespace velmor;
using reporttest::PdfPage;
using reporttest::PdfWord;

namespace {

// Page margin added to every designed position before comparing with the positions read back from
// the PDF, in the same units as the page size, which is read as 215.9 by 279.4.
constexpr double kMargin = 6.35;
// How far a word's read-back position may be from its designed one and still pass.
constexpr double kTolerance = 0.5;

// Dates in April 2016, so day(8) is the 8th of April; rows and ranges in these tests are built
// from it.
QDate day(int d) { return QDate(2016, 4, d); }

// Stands in for the installed printers: the first function lists three names and the second gives
// the default, "Lobby", which the print dialog preselects until a report remembers a choice of its
// own.
report::PrinterCatalogue officePrinters() {
  return {[] { return QStringList{"Office", "Lobby", "Annex"}; }, [] { return QString("Lobby"); }};
}

// One expected word on a page, with its designed offset from the top-left margin corner.
struct Placement {
  QString word;
  double left;  // from the left margin; for `rightEdge` where the word ends
  double top;   // from the top margin
  // Set for right-aligned labels, so their end is checked rather than their start.
  bool rightEdge = false;
};

// Each word lies where it is designed; a word found more than once is matched by its
// nearest occurrence.
void expectPlaced(const PdfPage& page, const std::vector<Placement>& table) {
  // Each word must be found at least once on the page, or the check stops for that word.
  for (const Placement& p : table) {
    SCOPED_TRACE(p.word.toStdString());
    const auto found = page.find(p.word);
    ASSERT_FALSE(found.empty());
    // The designed point in page coordinates: margin plus offset on both axes.
    const double x = kMargin + p.left, y = kMargin + p.top;
    auto at = [&](const PdfWord& w) { return p.rightEdge ? w.right : w.left; };
    // The nearest occurrence is picked by straight-line distance. For example, a date printed in
    // the header and in a detail row is matched to the one closest to the designed point, so
    // repeated words don't make the check ambiguous.
    const PdfWord nearest = *std::min_element(found.begin(), found.end(), [&](auto& a, auto& b) {
      return std::hypot(at(a) - x, a.top - y) < std::hypot(at(b) - x, b.top - y);
    });
    // Horizontal and vertical errors are checked separately, each within kTolerance.
    EXPECT_NEAR(at(nearest), x, kTolerance);
    EXPECT_NEAR(nearest.top, y, kTolerance);
  }
}

}  // namespace

// Main-window fixture that swaps the print dialog for a scripted answer and prints every report to
// numbered PDF files in the test folder.
class ReportsTest : public MainWindowTest {
 protected:
  // One call row for addRows. The defaults give an open call ("C") by ann with no follow-up date
  // and pointer 0. The tests' follow-ups use type "F" and pointer 1.
  struct Row {
    int number;
    const char* name;
    QDate date;
    const char* type = "C";
    const char* status = "Open";
    QDate followUp = {};
    const char* user = "ann";
    int pointer = 0;
    QString details = {};
  };

  // Installed before each test so no real printer or dialog is used. The answer records the
  // printer each report preselected, accepts or cancels as acceptPrintDialog says, and keeps the
  // preselected printer unless chosenPrinter names another.
  void SetUp() override {
    MainWindowTest::SetUp();
    calllog::PrintedReport::setPrinterCatalogue(officePrinters());
    report::ReportPrinter::setDialogAnswer([this](const QString& preselected) {
      preselectedPrinters.push_back(preselected);
      report::PrintChoice choice;
      choice.accepted = acceptPrintDialog;
      choice.printerName = chosenPrinter.isEmpty() ? preselected : chosenPrinter;
      // The file number is the count of dialog answers so far, so the first print goes to
      // report1.pdf. The path is recorded whether or not the dialog was accepted.
      choice.pdfFile = dir_.filePath(QString("report%1.pdf").arg(preselectedPrinters.size()));
      pdfs.push_back(choice.pdfFile);
      return choice;
    });
  }
  // Restores the system printer catalogue and clears the scripted answer before the base fixture
  // tears down the program.
  void TearDown() override {
    report::ReportPrinter::setDialogAnswer({});
    calllog::PrintedReport::setPrinterCatalogue(report::PrinterCatalogue::system());
    MainWindowTest::TearDown();
  }

  // Call rows written through the engine, before the program opens the folder.
  void addRows(const std::vector<Row>& rows) {
    // Writes straight into the data folder's calls file, so it must run before start() opens the
    // folder.
    auto t = table::Table::open(tablePath("calls.adt"));
    ASSERT_TRUE(t.isOk()) << t.status().message();
    // The record is built in the table definition's field order. Any field not named below stays
    // an empty Value.
    const auto& fields = calllog::callsTable().fields;
    // An invalid QDate, such as a Row's default follow-up date, is stored as an empty value,
    // meaning no date.
    auto date = [](const QDate& d) {
      return d.isValid() ? table::Value(table::dateFromYmd(d.year(), d.month(), d.day())) : table::Value();
    };
    for (const Row& r : rows) {
      const std::map<std::string, table::Value> values = {
          {"DUser", r.user},         {"Dcnumber", int32_t(r.number)}, {"Dcpointer", int32_t(r.pointer)},
          {"Dctype", r.type},        {"DFollowup", false},            {"DStatus", r.status},
          {"DName", r.name},         {"DDate", date(r.date)},         {"DFDate", date(r.followUp)},
          {"DRegarding", "Billing"}, {"DDetails", r.details.toStdString()}};
      table::Record record;
      for (const auto& f : fields) {
        auto v = values.find(f.name);
        record.push_back(v == values.end() ? table::Value() : v->second);
      }
      // A failed append stops the test with the engine's message rather than leaving a short
      // table.
      auto id = (*t)->append(record);
      ASSERT_TRUE(id.isOk()) << id.status().message();
    }
  }

  // Runs a Print menu item; `inDialog` acts on the shown dialog, which is closed
  // afterwards if it is still open.
  void runPrintItem(QAction* item, const std::function<void()>& inDialog) {
    // Queued before the trigger, so it runs from the event processing that follows, with the
    // item's dialog already shown. Rejecting a dialog left open keeps later tests from finding it
    // still up.
    QTimer::singleShot(0, fmdateselect, [inDialog] {
      inDialog();
      if (fmdateselect->isVisible()) fmdateselect->reject();
    });
    item->trigger();
    QApplication::processEvents();
  }
  // Sets both fields programmatically and presses Print; no field is left by focus, so the
  // From-to-To adjustment is not involved.
  void printRange(const QDate& from, const QDate& to) {
    fmdateselect->eDateFrom->setDate(from);
    fmdateselect->eDateTo->setDate(to);
    fmdateselect->btnPrint->click();
  }
  // The calls report prints the current view's selection within the range.
  void printCallsReport(const QDate& from, const QDate& to) {
    runPrintItem(fmmain->mnuPrintCalls, [&] { printRange(from, to); });
  }
  // The follow-up report selects by follow-up date within the range.
  void printFollowUpReport(const QDate& from, const QDate& to) {
    runPrintItem(fmmain->mnuPrintFollowup, [&] { printRange(from, to); });
  }

  // Formats a date as the program's client settings do, so expected texts follow the month-first
  // or day-first option in force.
  QString text(const QDate& d) { return data::ClientSettings::instance().formatDate(d); }
  // The last report printed, as laid out text.
  QString lastReport() { return pdfs.empty() ? QString() : reporttest::readPdfLayout(pdfs.back()); }
  // Word positions of the last PDF printed. Empty when nothing has been printed yet.
  std::vector<PdfPage> lastPages() { return pdfs.empty() ? std::vector<PdfPage>{} : reporttest::readPdfWords(pdfs.back()); }
  // The caller names of the report's rows, top to bottom (names are "C<n>" and "F<n>").
  QStringList listedNames() {
    // Only words starting between 15 and 70 past the left margin are taken, which covers the From
    // column placed near 21. A word must also start with C or F followed by a digit: "C1" and "F2"
    // count, while "Caller", dates and headings don't.
    QStringList names;
    for (const PdfPage& page : lastPages())
      for (const PdfWord& w : page.words)
        if (w.left < kMargin + 70 && w.left > kMargin + 15 && w.text.size() > 1 &&
            (w.text[0] == 'C' || w.text[0] == 'F') && w.text[1].isDigit())
          names << w.text;
    return names;
  }

  // The control that has the focus (a date field for its inner text editor).
  static QString focusedControl() {
    // Widgets named with the "qt_" prefix are taken as a control's inner parts and reported by
    // their parent, so a date field reads as "eDateFrom" while its inner editor has focus.
    QWidget* w = QApplication::focusWidget();
    if (w && w->objectName().startsWith("qt_")) w = w->parentWidget();
    return w ? w->objectName() : QString("<none>");
  }

  // Read by the scripted dialog answer on each print. Setting it false makes the next prints
  // cancel the dialog.
  bool acceptPrintDialog = true;
  QString chosenPrinter;  // empty: the user keeps the preselected printer
  // One entry per dialog shown, in order, so tests can check which printer each report
  // preselected.
  std::vector<QString> preselectedPrinters;
  // Paths of every PDF the answer handed out, newest last.
  std::vector<QString> pdfs;
};

// ---- the dialog

TEST_F(ReportsTest, DialogHasItsControlsMenusAndTabOrder) {
  start();
  EXPECT_EQ(fmdateselect->windowTitle(), "Quorrin - Date Selection");
  EXPECT_EQ(fmdateselect->Shader1->size(), QSize(251, 120));
  struct Control {
    QWidget* widget;
    QRect place;
  };
  // Every control sits on the gradient panel, and its geometry is checked relative to that panel.
  for (const Control& c : std::vector<Control>{{fmdateselect->eDateFrom, {16, 40, 97, 21}},
                                               {fmdateselect->eDateTo, {140, 40, 97, 21}},
                                               {fmdateselect->btnPrint, {27, 76, 75, 25}},
                                               {fmdateselect->btnClose, {151, 76, 75, 25}}}) {
    SCOPED_TRACE(c.widget->objectName().toStdString());
    EXPECT_EQ(c.widget->parentWidget(), fmdateselect->Shader1);
    EXPECT_EQ(c.widget->geometry(), c.place);
  }
  EXPECT_EQ(fmdateselect->Label1->text(), "Enter valid date range for report:");
  EXPECT_EQ(fmdateselect->Label1->pos(), QPoint(16, 8));
  EXPECT_EQ(fmdateselect->Label2->pos(), QPoint(16, 28));
  EXPECT_EQ(fmdateselect->Label3->pos(), QPoint(140, 28));
  for (velmor::DateEdit* field : {fmdateselect->eDateFrom, fmdateselect->eDateTo})
    EXPECT_EQ(field->actions().size(), 1) << "the calendar button";
  EXPECT_FALSE(fmdateselect->btnPrint->icon().isNull());
  EXPECT_FALSE(fmdateselect->btnClose->icon().isNull());

  QStringList menus;
  // Each toolbar action is read as a menu heading, and its menu is listed with separators as "-".
  for (QAction* m : fmdateselect->TBToolbar1->actions()) {
    QStringList items;
    for (QAction* a : m->menu()->actions()) items << (a->isSeparator() ? "-" : a->text());
    menus << m->text() + ": " + items.join(", ");
  }
  EXPECT_EQ(menus, QStringList({"File: Print Report, -, Close", "Help: Help, -, About..."}));

  // Walks the focus chain from From, keeping only visible widgets that take Tab focus and have no
  // focus proxy, until four names are collected.
  QStringList chain;
  for (QWidget* w = fmdateselect->eDateFrom; chain.size() < 4; w = w->nextInFocusChain())
    if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(fmdateselect) && !w->focusProxy())
      chain << w->objectName();
  EXPECT_EQ(chain, QStringList({"eDateFrom", "eDateTo", "btnPrint", "btnClose"}));
}

// The dialog is run four times with four ways of closing. The flag must read "Y" while the
// follow-up dialog is open and "N" after each close.
TEST_F(ReportsTest, EveryShowingStartsOnTodayAndEveryCloseResetsTheFlag) {
  start();
  struct Case {
    const char* how;
    std::function<void()> close;
  };
  for (const Case& c : std::vector<Case>{
           {"Close button", [] { fmdateselect->btnClose->click(); }},
           {"File > Close", [] { fmdateselect->Close1->trigger(); }},
           {"close box", [] { fmdateselect->close(); }},
           {"Escape", [] { QTest::keyClick(fmdateselect, Qt::Key_Escape); }},
       }) {
    SCOPED_TRACE(c.how);
    QDate from, to;
    QString flagWhileOpen;
    bool closed = false;
    runPrintItem(fmmain->mnuPrintFollowup, [&] {
      from = fmdateselect->eDateFrom->date();
      to = fmdateselect->eDateTo->date();
      flagWhileOpen = followUpReportFlag;
      // Changed on purpose: the next showing must still start on today.
      fmdateselect->eDateFrom->setDate(day(1));  // not kept for the next showing
      c.close();
      closed = !fmdateselect->isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(from, QDate::currentDate());
    EXPECT_EQ(to, QDate::currentDate());
    EXPECT_EQ(flagWhileOpen, "Y");
    EXPECT_EQ(followUpReportFlag, "N");
  }
  // No closing path prints anything.
  EXPECT_TRUE(pdfs.empty());
}

TEST_F(ReportsTest, AboutShowsTheAboutBoxWithoutClosingTheDialog) {
  start();
  bool aboutShown = false, dialogOpen = false;
  // The About box opens over the dialog without closing it; it is hidden again so runPrintItem can
  // reject the dialog.
  runPrintItem(fmmain->mnuPrintCalls, [&] {
    fmdateselect->About1->trigger();
    aboutShown = fmAboutBox->isVisible();
    dialogOpen = fmdateselect->isVisible();
    fmAboutBox->hide();
  });
  EXPECT_TRUE(aboutShown);
  EXPECT_TRUE(dialogOpen);
}

// When From is left holding a later date than To, To is moved up to From. An equal or earlier From
// leaves To alone.
TEST_F(ReportsTest, LeavingFromMovesAnEarlierToUpToIt) {
  start();
  struct Case {
    const char* what;
    QDate from, to, toAfter;
    bool byCalendar;
  };
  for (const Case& c : std::vector<Case>{
           {"From later than To", day(9), day(5), day(9), false},
           {"From equal to To", day(5), day(5), day(5), false},
           {"From earlier than To", day(3), day(5), day(5), false},
           {"From later, calendar closes", day(9), day(5), day(9), true},
       }) {
    SCOPED_TRACE(c.what);
    QDate toAfter;
    runPrintItem(fmmain->mnuPrintCalls, [&] {
      // The window is made active first so that moving the focus delivers the focus-out that
      // triggers the adjustment.
      fmdateselect->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(fmdateselect));
      fmdateselect->eDateFrom->setFocus();
      fmdateselect->eDateTo->setDate(c.to);
      fmdateselect->eDateFrom->setDate(c.from);
      if (c.byCalendar) {
        // Showing and hiding the calendar pop-up counts as leaving From, like a focus move.
        QWidget* dropDown = fmdateselect->eDateFrom->calendar()->window();
        dropDown->show();
        dropDown->hide();
      } else {
        fmdateselect->eDateTo->setFocus();
      }
      QApplication::processEvents();
      toAfter = fmdateselect->eDateTo->date();
    });
    EXPECT_EQ(toAfter, c.toAfter);
  }
}

// The dialog's date fields are the main window's date editor: a date typed with its
// separators or as digits only arrives as typed, and its calendar picks a day.
TEST_F(ReportsTest, TypedDatesArriveAsTyped) {
  start();
  // With qopt20 off, dates read day first, so "01/11/2026" is the 1st of November 2026.
  setSystemOption("qopt20", false);  // day first
  // Three typings of one date: with separators, digits only, and with a one-digit day. Digits only
  // comes back as "01/11/2026", while "1/11/2026" keeps its own text.
  for (const char* typed : {"01/11/2026", "01112026", "1/11/2026"}) {
    SCOPED_TRACE(typed);
    QDate from;
    QString shown;
    runPrintItem(fmmain->mnuPrintCalls, [&] {
      fmdateselect->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(fmdateselect));
      velmor::DateEdit* field = fmdateselect->eDateFrom;
      field->setFocus();
      field->selectAll();
      QTest::keyClicks(field, typed);
      QTest::keyClick(field, Qt::Key_Return);
      QApplication::processEvents();
      from = field->date();
      shown = field->text();
      fmdateselect->btnClose->click();
    });
    EXPECT_EQ(from, QDate(2026, 11, 1));
    EXPECT_EQ(shown, QString(typed) == "1/11/2026" ? "1/11/2026" : "01/11/2026");
  }
  QDate picked;
  runPrintItem(fmmain->mnuPrintCalls, [&] {
    fmdateselect->eDateTo->showCalendar();
    // Emitting the calendar's clicked signal stands for the user picking the 20th in the pop-up.
    emit fmdateselect->eDateTo->calendar()->clicked(QDate(2026, 11, 20));
    picked = fmdateselect->eDateTo->date();
    fmdateselect->btnClose->click();
  });
  EXPECT_EQ(picked, QDate(2026, 11, 20));
}

// A half-typed date left behind brings the focus back into its field with the message.
TEST_F(ReportsTest, HalfTypedDateLeftBehindKeepsTheFocusInItsField) {
  start();
  QString focused;
  bool stillOpen = false;
  velmor::Messages::clearShown();
  runPrintItem(fmmain->mnuPrintCalls, [&] {
    fmdateselect->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fmdateselect));
    velmor::DateEdit* field = fmdateselect->eDateFrom;
    field->setFocus();
    field->selectAll();
    // Day and month only, with no year, then Tab tries to leave the field.
    QTest::keyClicks(field, "01/11/");
    QTest::keyClick(field, Qt::Key_Tab);
    QApplication::processEvents();
    focused = focusedControl();
    stillOpen = fmdateselect->isVisible();
    fmdateselect->btnClose->click();
  });
  // Exactly one message, naming the text as typed. The focus stays in From, the dialog stays open
  // and nothing is printed.
  EXPECT_EQ(velmor::Messages::shownTexts(), QStringList{"'01/11/' is not a valid date"});
  EXPECT_EQ(focused, "eDateFrom");
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(pdfs.empty());
}

TEST_F(ReportsTest, EnterInADateFieldMovesOnWithoutPrinting) {
  start();
  QStringList focusAfterEnter;
  bool stillOpen = false;
  runPrintItem(fmmain->mnuPrintCalls, [&] {
    fmdateselect->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fmdateselect));
    fmdateselect->eDateFrom->setFocus();
    // Two presses of Enter: From to To, then To to Print. Focus lands on Print without pressing
    // it, so no PDF appears.
    for (int field = 0; field < 2; ++field) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QApplication::processEvents();
      focusAfterEnter << focusedControl();
    }
    stillOpen = fmdateselect->isVisible();
  });
  EXPECT_EQ(focusAfterEnter, QStringList({"eDateTo", "btnPrint"}));
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(pdfs.empty());
}

TEST_F(ReportsTest, ToEarlierThanFromGivesTheErrorClosesAndPrintsNothing) {
  addRows({{1, "C1", day(8)}});
  start();
  // Chooses a view so the restored filter can be compared after the failed attempt.
  fmmain->DisplayAllCalls1Click();
  const QString viewFilter = dm->dbcalls.filter();
  bool closed = false;
  runPrintItem(fmmain->mnuPrintFollowup, [&] {
    // To is a day before From.
    printRange(day(9), day(8));
    closed = !fmdateselect->isVisible();
  });
  // The error closes the dialog, unlike a failed print. The view's filter and the follow-up flag
  // are restored.
  EXPECT_TRUE(closed);
  ASSERT_EQ(Messages::shown().size(), 1u);
  EXPECT_EQ(Messages::shown()[0].kind, BoxKind::Error);
  EXPECT_EQ(Messages::shown()[0].caption, "Error");
  EXPECT_EQ(Messages::shown()[0].text, "From Date cannot be Greater than To Date.  Please correct and re-try.");
  EXPECT_TRUE(pdfs.empty());
  EXPECT_EQ(dm->dbcalls.filter(), viewFilter);
  EXPECT_EQ(followUpReportFlag, "N");
}

TEST_F(ReportsTest, AFailedPrintLeavesTheDialogOpenWithTheReportsSelection) {
  addRows({{1, "C1", day(8), "C", "Open", day(8)}});
  start();
  // Answers with a PDF path inside a folder that doesn't exist, so writing the report fails. This
  // answer records nothing in pdfs or preselectedPrinters.
  report::ReportPrinter::setDialogAnswer([this](const QString&) {
    report::PrintChoice choice;
    choice.accepted = true;
    choice.pdfFile = dir_.filePath("no-such-folder/report.pdf");
    return choice;
  });
  bool openAfterFailure = false;
  QString flagAfterFailure, filterAfterFailure;
  runPrintItem(fmmain->mnuPrintFollowup, [&] {
    printRange(day(8), day(8));
    // Read while the dialog is still open after the failure. The filter is still the report's
    // follow-up selection and the flag is still "Y".
    openAfterFailure = fmdateselect->isVisible();
    flagAfterFailure = followUpReportFlag;
    filterAfterFailure = dm->dbcalls.filter();
  });
  EXPECT_TRUE(openAfterFailure);
  EXPECT_EQ(flagAfterFailure, "Y");
  EXPECT_EQ(Messages::shown().size(), 1u);  // the default error box
  EXPECT_TRUE(filterAfterFailure.startsWith("DFDate >="));
  // Only the test's reject afterwards puts the flag back to "N".
  EXPECT_EQ(followUpReportFlag, "N");  // closed by the test afterwards
}

// ---- what the calls report selects

TEST_F(ReportsTest, EachViewPrintsItsTitleAndItsRecordsWithinTheRange) {
  // One open call, one completed call with an open and a completed follow-up, one call on hold,
  // and calls on the 7th and 9th outside the one-day range. All Calls therefore lists C1, C2 and
  // C4 but no F rows, and All Follow Ups lists F2 and F3.
  addRows({{1, "C1", day(8)},
           {2, "C2", day(8), "C", "Completed"},
           {2, "F2", day(8), "F", "Open", {}, "ann", 1},
           {3, "F3", day(8), "F", "Completed", {}, "ann", 1},
           {4, "C4", day(8), "C", "Hold"},
           {5, "C5", day(7)},  // a day outside the range on either side
           {6, "C6", day(9)}});
  start();
  struct Case {
    // Each case picks the main window's view handler that the report should follow.
    void (Tfmmain::*view)();
    const char* title;
    QStringList names;
  };
  for (const Case& c : std::vector<Case>{
           {&Tfmmain::DisplayOpenCalls1Click, "Open Calls Report", {"C1"}},
           {&Tfmmain::DisplayCompletedCalls1Click, "Completed Calls Report", {"C2"}},
           {&Tfmmain::DisplayAllCalls1Click, "All Calls Report", {"C1", "C2", "C4"}},
           {&Tfmmain::OpenFollowUps1Click, "Open Follow Ups Report", {"F2"}},
           {&Tfmmain::DisplayCompletedFollowUps1Click, "Completed Follow Ups Report", {"F3"}},
           {&Tfmmain::DisplayAllFollowUps1Click, "All Follow Ups Report", {"F2", "F3"}},
       }) {
    SCOPED_TRACE(c.title);
    (fmmain->*c.view)();
    // The dialog's title must repeat the view's label, and the report's title names the same view.
    const QString viewName = fmmain->lbldisplaying->text();
    const QString viewFilter = dm->dbcalls.filter();
    QString title;
    runPrintItem(fmmain->mnuPrintCalls, [&] {
      title = fmdateselect->windowTitle();
      printRange(day(8), day(8));  // one day's range: that day's records only
    });
    EXPECT_EQ(title, viewName);
    EXPECT_EQ(listedNames(), c.names);
    const QString report = lastReport();
    EXPECT_TRUE(report.contains(QString(c.title))) << report.toStdString();
    EXPECT_TRUE(report.contains("From " + text(day(8)) + " To " + text(day(8))));
    EXPECT_TRUE(report.contains(QRegularExpression("Date +From +Regarding +Details")));
    // The view is back, on its first record.
    EXPECT_EQ(dm->dbcalls.filter(), viewFilter);
    EXPECT_EQ(fmmain->lbldisplaying->text(), viewName);
    EXPECT_EQ(followUpReportFlag, "N");
  }
}

// The range texts are the fields' own, in the program's date format, which the filter
// reads in the same order: 04/08 is the 4th of August or the 8th of April.
TEST_F(ReportsTest, RangeFollowsTheProgramsDateFormat) {
  // Two completed calls on the 8th of April and the 4th of August. Both are written "04/08" or
  // "08/04", depending on the date order.
  addRows({{1, "C1", QDate(2016, 4, 8), "C", "Completed"}, {2, "C2", QDate(2016, 8, 4), "C", "Completed"}});
  start();
  struct Case {
    bool monthFirst;
    QString rangeLine;
    QStringList names;
  };
  for (const Case& c : std::vector<Case>{{true, "From 04/08/2016 To 04/08/2016", {"C1"}},
                                         {false, "From 08/04/2016 To 08/04/2016", {"C1"}}}) {
    SCOPED_TRACE(c.monthFirst);
    // The date option is changed in the system record, and loadscreen applies it so the fields and
    // the filter use the new order.
    dm->dbsys.first();
    dm->dbsys.edit();
    dm->dbsys.fieldByName("qopt20").setAsBoolean(c.monthFirst);
    dm->dbsys.post();
    fmmain->loadscreen();
    fmmain->DisplayCompletedCalls1Click();
    // The range is the 8th of April in both cases. It is printed month first or day first, yet C1
    // is selected both times because the filter reads the text in the order it was written.
    printCallsReport(QDate(2016, 4, 8), QDate(2016, 4, 8));
    EXPECT_EQ(listedNames(), c.names);
    EXPECT_TRUE(lastReport().contains(c.rangeLine));
  }
}

TEST_F(ReportsTest, FollowUpReportListsEveryRecordByItsFollowUpDate) {
  // Follow-up dates on the 20th, 21st, 21st and 22nd fall in range whatever the type or status. C4
  // has no follow-up date and C5's is the 25th, so both are left out.
  addRows({{1, "C1", day(1), "C", "Open", day(20)},
           {2, "C2", day(2), "C", "Completed", day(21)},
           {2, "F2", day(3), "F", "Completed", day(22), "ann", 1},
           {3, "F3", day(4), "F", "Hold", day(21), "ann", 1},
           {4, "C4", day(20), "C", "Completed"},       // no follow-up date
           {5, "C5", day(5), "C", "Completed", day(25)}});  // outside the range
  start();
  fmmain->DisplayCompletedCalls1Click();
  const QString viewFilter = dm->dbcalls.filter();
  printFollowUpReport(day(20), day(22));
  // Listed in record order, not by follow-up date: F3 (the 21st) comes after F2 (the 22nd).
  EXPECT_EQ(listedNames(), QStringList({"C1", "C2", "F2", "F3"}));
  const QString report = lastReport();
  EXPECT_TRUE(report.contains("Follow Up Report"));
  EXPECT_TRUE(report.contains(QRegularExpression("Follow Up +From +Regarding +Details")));
  // The date column shows the follow-up dates.
  for (const QDate& d : {day(20), day(21), day(22)}) EXPECT_TRUE(report.contains(text(d)));
  // The call date of C1 must not appear, because the date column holds follow-up dates.
  EXPECT_FALSE(report.contains(text(day(1))));
  EXPECT_EQ(dm->dbcalls.filter(), viewFilter);
  EXPECT_EQ(followUpReportFlag, "N");
}

TEST_F(ReportsTest, FollowUpReportClosedUnprintedLeavesTheNextCallsReportAlone) {
  // C2's follow-up date is in range but its call date, the 6th, is not.
  addRows({{1, "C1", day(8), "C", "Open", day(8)}, {2, "C2", day(6), "C", "Open", day(8)}});
  start();
  // Closing the follow-up dialog without printing must reset the follow-up mode, so the next calls
  // report selects by call date again.
  runPrintItem(fmmain->mnuPrintFollowup, [] { fmdateselect->btnClose->click(); });
  EXPECT_TRUE(pdfs.empty());
  QString title;
  runPrintItem(fmmain->mnuPrintCalls, [&] {
    title = fmdateselect->windowTitle();
    printRange(day(8), day(8));
  });
  // The title of the view shown right after start-up.
  EXPECT_EQ(title, "Open Calls Only");
  EXPECT_EQ(listedNames(), QStringList({"C1"}));  // by the call date, not the follow-up date
  EXPECT_TRUE(lastReport().contains("Open Calls Report"));
}

TEST_F(ReportsTest, TheViewComesBackAfterAReportFromTheOneCallDisplay) {
  addRows({{1, "C1", day(8), "C", "Completed"},
           {2, "C2", day(8), "C", "Completed"},
           {2, "F2", day(9), "F", "Open", {}, "ann", 1}});
  start();
  fmmain->DisplayCompletedCalls1Click();
  const QString viewFilter = dm->dbcalls.filter();
  dm->dbcalls.next();  // C2
  dm->dbcalls.edit();
  // Marks C2 as having follow-ups, so the one-call display shows it with F2.
  dm->dbcalls.fieldByName("DFollowup").setAsBoolean(true);
  dm->dbcalls.post();
  fmmain->btnshowcallfollowupsClick();
  // Both rows of the one-call display carry call number 2.
  ASSERT_EQ(viewNumbers(), std::vector<int>({2, 2}));

  // Prints from the Completed Calls view that was in force, not from the one-call display.
  // Afterwards that view is back on its first record, C1.
  printCallsReport(day(1), day(30));
  EXPECT_EQ(listedNames(), QStringList({"C1", "C2"}));  // the named view's selection
  EXPECT_EQ(dm->dbcalls.filter(), viewFilter);
  EXPECT_EQ(dm->dbcalls.fieldByName("DName").asString(), "C1");
  EXPECT_EQ(fmmain->lbldisplaying->text(), "Completed Calls Only");
}

TEST_F(ReportsTest, ListIsGroupedByUserAndCallNumberWithFollowUpsAfterTheirCall) {
  // Rows are grouped by user (ann before bob) and then by call number, whatever their dates. C7 on
  // the 1st still comes last.
  addRows({{7, "C7", day(1), "C", "Completed", day(21), "bob"},
           {3, "C3", day(9), "C", "Completed", day(25)},
           {3, "F3", day(2), "F", "Open", day(20), "ann", 1},
           {5, "C5", day(3), "C", "Open", day(22)},
           {4, "C4", day(5), "C", "Completed", day(23), "bob"}});
  start();
  fmmain->DisplayAllCalls1Click();
  printCallsReport(day(1), day(30));
  // The calls report from All Calls leaves out the follow-up F3.
  EXPECT_EQ(listedNames(), QStringList({"C3", "C5", "C4", "C7"}));
  printFollowUpReport(day(20), day(25));
  // The follow-up report over the 20th to the 25th puts F3 right after its call, C3.
  EXPECT_EQ(listedNames(), QStringList({"C3", "F3", "C5", "C4", "C7"}));
}

// ---- layouts on paper

TEST_F(ReportsTest, CallsReportElementsLandWhereDesigned) {
  addRows({{1, "C1", day(8), "C", "Open", {}, "ann", 0, "Wants a quote"}});
  start();
  // Fixes the printed date so the header text is known: the 4th of March 2026.
  fmdateselect->ppcallreport->printer().setPrintTime(QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
  printCallsReport(day(8), day(8));
  const auto pages = lastPages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NEAR(pages[0].width, 215.9, 0.1);
  EXPECT_NEAR(pages[0].height, 279.4, 0.1);
  // Top of the first detail row below the margin. Its words are expected 0.5 lower.
  const double detail = 15.9;
  expectPlaced(pages[0], {{text(QDate(2026, 3, 4)), 3.7, 0.8},
                          {"1", 190.5, 0.8},
                          {"Date", 2.1, 10.6},
                          {"From", 21.2, 10.6},
                          {"Regarding", 72.0, 10.6},
                          {"Details", 141.8, 10.6},
                          {text(day(8)), 2.1, detail + 0.5},
                          {"C1", 20.9, detail + 0.5},
                          {"Billing", 72.0, detail + 0.5},
                          {"Wants", 141.8, detail + 0.5}});
  // The header's top line holds only the print date and the page count.
  EXPECT_EQ(pages[0].lineAt(kMargin + 0.8), text(QDate(2026, 3, 4)) + " 1 of 1");
  ASSERT_EQ(pages[0].find("Open").size(), 1u);
  const PdfWord open = pages[0].find("Open")[0];
  const PdfWord reportWord = pages[0].find("Report")[0];
  // The title is centred across the page between the margins: (215.9 − 2 × 6.35) / 2 = 101.6. The
  // midpoint from the left of "Open" to the right of "Report" must lie there.
  EXPECT_NEAR((open.left + reportWord.right) / 2, kMargin + 101.6, kTolerance);
  EXPECT_NEAR(open.top, kMargin, kTolerance);
  EXPECT_EQ(pages[0].lineAt(kMargin + 4.2), "From " + text(day(8)) + " To " + text(day(8)));
}

TEST_F(ReportsTest, DisplayedScreenPrintsTheCurrentCallWhereDesigned) {
  addRows({{1, "C1", day(7)}, {2, "C2", day(8)}});
  start();
  // The company heading reads "Name" on the window; the report keeps "Company:".
  dm->dbsys.first();
  dm->dbsys.edit();
  // Turns on qopt04 so the main window's heading reads "Name:". The printed screen must still say
  // "Company:".
  dm->dbsys.fieldByName("qopt04").setAsBoolean(true);
  dm->dbsys.post();
  fmmain->loadscreen();
  ASSERT_EQ(fmmain->lblCompanyName->text(), "Name:");
  ASSERT_EQ(dm->dbcalls.fieldByName("DName").asString(), "C2");  // the set-up's last call
  auto& calls = dm->dbcalls;
  // Fills the current call's fields and posts them, so the printout shows known values.
  calls.edit();
  for (auto [field, value] : std::vector<std::pair<const char*, const char*>>{
           {"DTask", "Sales"}, {"DCompany", "Acme"}, {"DPhone1", "555-123-4567"}, {"DExt1", "12"},
           {"DDetails", "Details memo"}, {"DActions", "Called back"}})
    calls.fieldByName(field).setAsString(value);
  calls.fieldByName("DTime").setAsTime(QTime(9, 30));
  calls.fieldByName("DFollowup").setAsBoolean(true);
  calls.fieldByName("DFDate").setAsDate(day(20));
  calls.post();
  // Printing the screen must leave the filter and the current record as they were.
  const QString filterBefore = calls.filter();

  fmmain->ppDspCall->printer().setPrintTime(QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
  fmmain->mnuPrintScreen->trigger();
  QApplication::processEvents();
  const auto pages = lastPages();
  ASSERT_EQ(pages.size(), 1u);
  // Only the current call is printed; the other call, C1, must not appear.
  EXPECT_TRUE(pages[0].find("C1").empty());
  const double band = 6.6;  // below the empty header
  // Labels with rightEdge set are checked by where they end, so right-aligned captions line up
  // against their values.
  expectPlaced(pages[0], {{"Date:", 2.1, band + 2.1},
                          {text(day(8)), 21.2, band + 2.1},
                          {"Time:", 46.6 + 10.6, band + 2.1, true},
                          {"9:30", 59.3, band + 2.1},
                          {"Task:", 112.2 + 10.6, band + 2.1, true},
                          {"Sales", 124.9, band + 2.1},
                          {"From/To:", 2.1, band + 8.5},
                          {"C2", 21.2, band + 8.5},
                          {"Company:", 107.2 + 15.7, band + 8.5, true},
                          {"Acme", 124.9, band + 8.5},
                          {"Phone:", 2.1, band + 14.8},
                          {"Ext:", 50.8 + 6.1, band + 14.8, true},
                          {"12", 59.3, band + 14.8},
                          {"Regarding:", 2.1, band + 21.2},
                          {"Billing", 21.2, band + 21.2},
                          {"Details:", 2.1, band + 27.5},
                          {"Details", 21.2, band + 27.5},
                          {"Actions:", 110.3, band + 27.5},
                          {"Called", 124.9, band + 27.5},
                          {"Follow", 2.1, band + 93.1},
                          {"Future", 29.6, band + 93.1},
                          {text(day(20)), 57.2, band + 93.1},
                          {"VelmorCalls", 144.7, 279.4 - 2 * kMargin - 6.1},
                          {text(QDate(2026, 3, 4)), 163.0, 279.4 - 2 * kMargin - 6.1}});
  // The phone number twice: in the row and large beside it.
  const auto phones = pages[0].find("555-123-4567");
  // The phone number prints twice, once in its row and once larger beside it. The one farther
  // right is taken as the large copy and must be over 1.5 times as tall.
  ASSERT_EQ(phones.size(), 2u);
  const PdfWord large = phones[0].left > phones[1].left ? phones[0] : phones[1];
  EXPECT_NEAR(large.left, kMargin + 124.9, kTolerance);
  const PdfWord small = phones[0].left > phones[1].left ? phones[1] : phones[0];
  EXPECT_NEAR(small.left, kMargin + 21.2, kTolerance);
  EXPECT_GT(large.bottom - large.top, 1.5 * (small.bottom - small.top));
  EXPECT_EQ(calls.filter(), filterBefore);
  EXPECT_EQ(calls.fieldByName("DName").asString(), "C2");
}

TEST_F(ReportsTest, ReportsWithoutRecordsPrintABlankPage) {
  addRows({{1, "C1", day(8), "C", "Completed"}});
  // The only call is completed, so the open-calls view shown after start-up is empty.
  start();  // the open-calls view is empty
  fmmain->mnuPrintScreen->trigger();
  auto pages = lastPages();
  ASSERT_EQ(pages.size(), 1u);
  // Printing the screen with no current call gives one page with no words at all.
  EXPECT_TRUE(pages[0].words.empty());
  printCallsReport(day(8), day(8));
  EXPECT_TRUE(listedNames().isEmpty());
  EXPECT_EQ(lastPages().size(), 1u);
  // The open-calls filter is back after the empty report.
  EXPECT_EQ(dm->dbcalls.filter(), "DStatus = \"Open\" .AND. DCtype = \"C\"");
}

// ---- printers

TEST_F(ReportsTest, PrintersChosenArePreselectedAfterARestart) {
  addRows({{1, "C1", day(8)}});
  start();
  printCallsReport(day(8), day(8));
  fmmain->mnuPrintScreen->trigger();
  // Neither report has stored a printer yet, so both preselect the catalogue's default.
  ASSERT_EQ(preselectedPrinters, std::vector<QString>({"Lobby", "Lobby"}));  // "Default"

  chosenPrinter = "Office";
  printCallsReport(day(8), day(8));
  chosenPrinter = "Annex";
  fmmain->mnuPrintScreen->trigger();
  // The prints that follow cancel their dialog with "Lobby" chosen, and must not overwrite the
  // choices just made.
  acceptPrintDialog = false;  // a cancelled dialog changes nothing
  chosenPrinter = "Lobby";
  printCallsReport(day(8), day(8));
  fmmain->mnuPrintScreen->trigger();
  chosenPrinter.clear();
  acceptPrintDialog = true;

  // Once the program objects are destroyed, each report's printer choice must be in the settings
  // under its own key.
  destroyApplicationObjects();
  {
    QSettings stored(PersistentValues::kOrganization, PersistentValues::kApplication);
    EXPECT_EQ(stored.value("ppcallreport_PrinterSetup.PrinterName").toString(), "Office");
    EXPECT_EQ(stored.value("ppDspCall_PrinterSetup.PrinterName").toString(), "Annex");
  }
  preselectedPrinters.clear();
  start();
  printCallsReport(day(8), day(8));
  fmmain->mnuPrintScreen->trigger();
  // After a restart, each report preselects the printer it remembered.
  EXPECT_EQ(preselectedPrinters, std::vector<QString>({"Office", "Annex"}));
}

TEST_F(ReportsTest, AStoredPrinterNoLongerInstalledFallsBackToTheDefault) {
  start();
  destroyApplicationObjects();
  // Stores a printer name that the catalogue doesn't list.
  QSettings(PersistentValues::kOrganization, PersistentValues::kApplication)
      .setValue("ppDspCall_PrinterSetup.PrinterName", "Removed");
  start();
  fmmain->mnuPrintScreen->trigger();
  // The preselection falls back to the catalogue's default instead of the stored name.
  EXPECT_EQ(preselectedPrinters, std::vector<QString>({"Lobby"}));
}

// ---- a long report

TEST_F(ReportsTest, TwoThousandLongCallsPaginateWithPageSetsAndWholeMemos) {
  constexpr int kCalls = 2000;
  std::vector<Row> rows;
  for (int i = 1; i <= kCalls; ++i) {
    QStringList words;
    // From 5 to 74 words per memo. For example, call 1 gets 5 + 37 = 42 words and call 2 gets 5 +
    // (74 mod 70) = 9, so the memo lengths vary across lines.
    const int count = 5 + (i * 37) % 70;  // from one line to several
    // Words such as "m3w7" are unique to their call and position, so each one pins down one memo's
    // placement.
    for (int w = 1; w <= count; ++w) words << QString("m%1w%2").arg(i).arg(w);
    rows.push_back({i, "Caller", day(8), "C", "Completed", {}, "ann", 0, words.join(' ')});
  }
  addRows(rows);
  start();
  fmmain->DisplayAllCalls1Click();
  printCallsReport(day(8), day(8));
  const auto pages = lastPages();
  ASSERT_GT(pages.size(), 20u);
  const QString total = QString::number(pages.size());
  std::map<QString, size_t> pageOf;
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(p + 1);
    // The header of every page must end with its own page number and the total page count.
    EXPECT_TRUE(pages[p].lineAt(kMargin + 0.8).endsWith(QString("%1 of %2").arg(p + 1).arg(total)));
    for (const PdfWord& w : pages[p].words)
      if (w.text.startsWith('m')) {
        // A memo word seen twice means a memo was printed more than once.
        EXPECT_TRUE(pageOf.emplace(w.text, p).second) << w.text.toStdString();
      }
  }
  // Every word of every memo must be present, and on the same page as the memo's first word, so no
  // memo is split across a page break.
  for (int i = 1; i <= kCalls; ++i) {
    const int count = 5 + (i * 37) % 70;
    const auto firstWord = pageOf.find(QString("m%1w1").arg(i));
    ASSERT_NE(firstWord, pageOf.end()) << i;
    for (int w = 2; w <= count; ++w) {
      const auto word = pageOf.find(QString("m%1w%2").arg(i).arg(w));
      ASSERT_NE(word, pageOf.end()) << i << " " << w;
      ASSERT_EQ(word->second, firstWord->second) << "memo of call " << i << " split";
    }
  }
}
