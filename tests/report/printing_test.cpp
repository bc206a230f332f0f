// The print dialog's choices, the remembered printer, pages and copies, the job name.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include "core/errors.h"
#include "reportpdf.h"

namespace velmor::reporttest {
namespace {

using report::PrintChoice;
using report::PrinterCatalogue;
using report::ReportPrinter;

// The lambdas hold their own copies of the lists, so each catalogue keeps its printers after the
// arguments are gone.
PrinterCatalogue catalogue(QStringList installed, QString systemDefault) {
  return {[installed] { return installed; }, [systemDefault] { return systemDefault; }};
}

TEST(RememberedPrinter, StandsForAnInstalledPrinterOrTheDefault) {
  const PrinterCatalogue office = catalogue({"Office", "Lobby"}, "Lobby");
  struct Case {
    const char* remembered;
    PrinterCatalogue printers;
    const char* preselected;
  };
  // A remembered name counts only when it matches an installed printer exactly. "Default", an
  // empty name or an unknown name all give the system default, which can itself be empty.
  for (const Case& c : std::vector<Case>{
           {"Default", office, "Lobby"},
           {"", office, "Lobby"},
           {"Office", office, "Office"},
           {"office", office, "Lobby"},      // printer names are exact
           {"Gone", office, "Lobby"},        // no longer installed
           {"Gone", catalogue({}, ""), ""},  // no printer at all
           {"Default", catalogue({"Office"}, ""), ""},
       }) {
    SCOPED_TRACE(c.remembered);
    EXPECT_EQ(report::resolvePrinter(c.remembered, c.printers), c.preselected);
  }
}

// The dialog answered by the test: what it was shown, and what it answers.
class PrintDialog : public ReportPdf {
 protected:
  void SetUp() override {
    // The hook records which printer the dialog would preselect and returns whatever answer holds
    // at that moment, so a test can change answer between prints.
    ReportPrinter::setDialogAnswer([this](const QString& preselected) {
      shown.push_back(preselected);
      return answer;
    });
  }
  // Clears the hook so that later tests meet the real dialog instead of this answer.
  void TearDown() override { ReportPrinter::setDialogAnswer({}); }

  // An accepted choice that writes the PDF into the temporary folder; an empty printerName stands
  // for printing to a file with no printer named.
  PrintChoice toFile(const QString& printerName, const QString& name = "out.pdf") {
    PrintChoice c;
    c.accepted = true;
    c.printerName = printerName;
    c.pdfFile = dir.filePath(name);
    return c;
  }

  ListRows rows{{{{"DName", "Alice"}, {"DDetails", "x"}}}};
  PrintChoice answer;
  QStringList shown;
};

TEST_F(PrintDialog, PrinterChosenIsPreselectedNextTime) {
  ReportPrinter printer(catalogue({"Office", "Lobby"}, "Lobby"));
  // A new printer reports "Default" until a print chooses a printer.
  EXPECT_EQ(printer.printerName(), "Default");

  answer = toFile("Office", "first.pdf");
  EXPECT_TRUE(printer.print(callList(), rows, nullptr));
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("first.pdf")));
  EXPECT_EQ(printer.printerName(), "Office");

  // A cancelled dialog prints nothing and keeps the printer.
  answer = PrintChoice{};
  // A default PrintChoice is not accepted; naming Lobby on it checks that a cancelled dialog does
  // not store its printer.
  answer.printerName = "Lobby";
  EXPECT_FALSE(printer.print(callList(), rows, nullptr));
  EXPECT_EQ(printer.printerName(), "Office");

  answer = toFile("", "second.pdf");  // printing to a file, no printer named
  EXPECT_TRUE(printer.print(callList(), rows, nullptr));
  // "Default" first resolved to the system default, Lobby. Office then stayed preselected, because
  // neither the cancel nor the unnamed file print replaced it.
  EXPECT_EQ(shown, QStringList({"Lobby", "Office", "Office"}));
  EXPECT_EQ(printer.printerName(), "Office");
}

TEST_F(PrintDialog, StoredPrinterNoLongerInstalledFallsBackToTheDefault) {
  ReportPrinter printer(catalogue({"Lobby"}, "Lobby"));
  // Office is not installed here, so the dialog is shown Lobby; clearing the name afterwards reads
  // back as "Default".
  printer.setPrinterName("Office");  // as loaded from the settings
  answer = toFile("");
  printer.print(callList(), rows, nullptr);
  printer.setPrinterName("");
  EXPECT_EQ(printer.printerName(), "Default");
  printer.print(callList(), rows, nullptr);
  EXPECT_EQ(shown, QStringList({"Lobby", "Lobby"}));
}

TEST_F(PrintDialog, JobIsNamedReport) {
  ReportPrinter printer(catalogue({}, ""));
  answer = toFile("");
  ASSERT_TRUE(printer.print(callList(), rows, nullptr));
  EXPECT_EQ(printer.jobName(), "Report");
  // The job name also becomes the title in the PDF's information dictionary.
  EXPECT_EQ(pdfTitle(answer.pdfFile), "Report");
}

TEST_F(ReportPdf, PrintDialogOffersPagesCopiesAndFileAndCanBeCancelled) {
  bool seen = false;
  // A zero-delay timer fires inside the modal dialog's event loop, so the dialog is open when the
  // lambda inspects and rejects it. A failed ASSERT only leaves the lambda, and that is why seen
  // is checked afterwards.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen = true;
    EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintToFile));
    EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
    EXPECT_EQ(dialog->printer()->docName(), "Report");
    dialog->reject();
  });
  ListRows rows;
  EXPECT_FALSE(printer.print(callList(), rows, nullptr));
  EXPECT_TRUE(seen);
  EXPECT_EQ(printer.printerName(), "Default");
  // A rejected dialog writes no file.
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ReportPdf, PagesAndCopiesChosenArePrinted) {
  // Five pages of one long memo row each.
  std::vector<Row> list;
  // 1200 words make a band taller than a page, so the five rows give at least five pages.
  for (int n = 0; n < 5; ++n) list.push_back({{"DDetails", numberedText("w", 1200)}});
  ListRows five(std::move(list));
  const auto all = printAndRead(callList(), five);
  const int count = int(all.size());
  ASSERT_GE(count, 5);
  auto pageSet = [count](int page) { return QStringLiteral("%1 of %2").arg(page).arg(count); };
  struct Range {
    int from, to, copies;
    std::vector<int> pages;
  };
  // The ranges cover two middle pages, a range past the end cut at the last page, two copies that
  // repeat the whole set as 1, 2, 1, 2, and 0 to 0 for every page. Each printed page keeps its "N
  // of count" from the full report.
  for (const Range& r : std::vector<Range>{{2, 3, 1, {2, 3}},
                                           {count - 1, count + 5, 1, {count - 1, count}},
                                           {1, 2, 2, {1, 2, 1, 2}},
                                           {0, 0, 1, {}}}) {
    SCOPED_TRACE(QStringLiteral("%1-%2 x%3").arg(r.from).arg(r.to).arg(r.copies).toStdString());
    PrintChoice choice;
    choice.fromPage = r.from;
    choice.toPage = r.to;
    choice.copies = r.copies;
    const auto pages = printAndRead(callList(), five, choice);
    std::vector<int> expected = r.pages;
    if (expected.empty())
      for (int p = 1; p <= count; ++p) expected.push_back(p);
    ASSERT_EQ(pages.size(), expected.size());
    for (size_t i = 0; i < pages.size(); ++i)
      EXPECT_TRUE(pages[i].lineAt(kMargin + 0.8).endsWith(pageSet(expected[i])));
  }
}

TEST_F(ReportPdf, FileThatCannotBeWrittenIsAnError) {
  ListRows rows;
  // A folder that does not exist makes printToPdf throw FileWriteError instead of returning false.
  EXPECT_THROW(printer.printToPdf(callList(), rows, dir.filePath("no/such/folder/out.pdf")),
               FileWriteError);
}

}  // namespace
}  // namespace velmor::reporttest
