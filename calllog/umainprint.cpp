// The main window's Print menu: the date-range report of the current view, the
// follow-up report (both through the date-range dialog) and the one-call report of the
// call the window shows, whose printer the window keeps under the product key.
#include "ucallreports.h"
#include "udateselection.h"
#include "udm.h"
#include "umain.h"
#include "widgets/persistence.h"

using velmor::calllog::CallsPipeline;
using velmor::calllog::PrintedReport;

// Made after the persistence component, which must outlive nothing it saves.
void Tfmmain::createOneCallReport() {
  ppDspCall = new PrintedReport(
      "ppDspCall", velmor::calllog::displayedCallLayout(),
      std::make_unique<CallsPipeline>("DBDspCall", [] { return dm ? &dm->dscalls : nullptr; },
                                      CallsPipeline::Range::CurrentRecord),
      this);
  ppDspCall->keepPrinterIn(*VelmorCalls, "ppDspCall_PrinterSetup.PrinterName");
}

// The dialog's result is not used: it closes itself after printing.
void Tfmmain::mnuPrintCallsClick() {
  fmdateselect->setWindowTitle(lbldisplaying->text());
  fmdateselect->exec();
}

void Tfmmain::mnuPrintFollowupClick() {
  followUpReportFlag = QStringLiteral("Y");
  fmdateselect->setWindowTitle("Follow Up Report");
  fmdateselect->exec();
}

// Prints the current record only; the view stays as it is.
void Tfmmain::mnuPrintScreenClick() { ppDspCall->print(this); }
