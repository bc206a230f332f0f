#pragma once
// The date-range report dialog. The Print menu sets its title and shows it modally;
// "Print" selects the calls of the current view (or, for the follow-up report, every
// record by its future follow-up date) between the two dates, prints them through the
// print dialog and gives the calls table back the view's filter. The dialog closes
// after every print and after the date error; every close sets the follow-up report
// flag to "N". The report's printer is kept under the product key.
#include <QDialog>

class QAction;
class QLabel;
class QMenuBar;
class QPushButton;
namespace velmor {
class DateEdit;
class GradientPanel;
class PersistentValues;
namespace calllog {
class PrintedReport;
}
}  // namespace velmor

class Tfmdateselect : public QDialog {
  Q_OBJECT
 public:
  explicit Tfmdateselect(QWidget* parent = nullptr);

  velmor::GradientPanel* Shader1;
  QMenuBar* TBToolbar1;
  QAction* PrintReport1;
  QAction* Close1;
  QAction* Help2;
  QAction* About1;
  QLabel* Label1;  // "Enter valid date range for report:"
  QLabel* Label2;  // "From:"
  QLabel* Label3;  // "To:"
  velmor::DateEdit* eDateFrom;  // the main window's date editor, with its calendar
  velmor::DateEdit* eDateTo;
  QPushButton* btnPrint;
  QPushButton* btnClose;
  velmor::PersistentValues* VelmorCalls;
  velmor::calllog::PrintedReport* ppcallreport;

  void FormShow();
  void eDateFromExit();
  bool eDateFromKeyPress(QKeyEvent& key);
  bool eDateToKeyPress(QKeyEvent& key);
  void btnPrintClick();
  void btnCloseClick();
  void Help2Click();
  void About1Click();

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createMenuBar();
  void createControls();
  void printReport();
  velmor::DateEdit* dateFieldOf(QObject* watched) const;
  bool placed_ = false;
};

extern Tfmdateselect* fmdateselect;
