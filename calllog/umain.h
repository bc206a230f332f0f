#pragma once
// The main window: one screen over the calls table. The grid of the current view sits
// over the entry fields of the current call; both share the one cursor dm->dbcalls
// through dm->dscalls. Showing the window runs the set-up (loadscreen), whose first step
// opens and upgrades the tables (initmain).
//
// The window's code is split by concern: umain.cpp (construction and layout),
// umainmenus.cpp (menu bar, jump-to items), umainviews.cpp (the six views and the
// one-call display), umainsetup.cpp (the set-up steps, Enter and Tab, the refresh, the
// notification-area icon, the closing), umainpending.cpp (handlers still to be written).
#include <QLabel>
#include <QMainWindow>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QKeyEvent;

namespace velmor {
class DbCheckBox;
class DbDateEdit;
class DbGrid;
class DbLookupCombo;
class DbMaskEdit;
class DbMemo;
class DbNavigator;
class DbTextEdit;
class DbTimeEdit;
class GradientPanel;
class HintStatusBar;
class NotificationIcon;
class PersistentValues;
namespace calllog {
class PrintedReport;
}
}  // namespace velmor

class Tfmmain : public QMainWindow {
  Q_OBJECT

 public:
  explicit Tfmmain(QWidget* parent = nullptr);

  // The set-up that runs at every show of the window and after the options dialog.
  void loadscreen();
  // Opens the tables, upgrades older data versions, records the current one.
  void initmain();

  // ---- background, grid and entry fields
  velmor::GradientPanel* Shader1;
  velmor::DbGrid* grdcalls;
  velmor::DbDateEdit* eDate;
  velmor::DbTimeEdit* eTime;
  velmor::DbLookupCombo* eTask;
  velmor::DbLookupCombo* eName;
  velmor::DbTextEdit* eCompany;
  velmor::DbMaskEdit* ePhone;
  velmor::DbTextEdit* eExt;
  velmor::DbLookupCombo* eRegards;
  velmor::DbMemo* eDetails;
  velmor::DbMemo* eActions;
  velmor::DbCheckBox* efollowup;
  velmor::DbDateEdit* efuturefollowupdate;
  velmor::DbLookupCombo* eStatus;
  QLabel* lblCompanyName;
  QLabel* DBText1;  // the current call's phone number in large type
  QLabel* lblarea;

  // ---- small buttons beside the fields
  QToolButton* AdvToolButton3;  // task list
  QToolButton* AdvToolButton2;  // callers window
  QToolButton* AdvToolButton1;  // regarding list
  QToolButton* btnInsertTime;
  QToolButton* btnInsertActionTime;

  // ---- bottom bar and status bar
  velmor::GradientPanel* AdvPanel1;
  QPushButton* btnShowCallsFollowups;
  QPushButton* cxButton5;
  QPushButton* btnShowOpenCalls;
  velmor::DbNavigator* DBAdvNavigator1;
  QPushButton* btnExit;
  velmor::HintStatusBar* fcStatusBar1;

  // ---- menu bar with the view name and the open-follow-up count behind Help
  QMenuBar* TBToolbar1;
  QLabel* lbldisplaying;
  QLabel* lblnofollowups;
  QAction* BackupSaveDatafilestoArchives1;
  QAction* BackupSaveDataFilestoArchives2;
  QAction* Exit1;
  QAction* NewCall1;
  QAction* DeleteCall1;
  QAction* TBItem2;  // Spell Check
  QMenu* JumpTo1;
  QAction* TBItem11;  // jump to Task
  QAction* TBItem4;   // From/To
  QAction* TBItem8;   // Company (or Name)
  QAction* TBItem7;   // Phone Number
  QAction* TBItem6;   // Regarding
  QAction* TBItem5;   // Details
  QAction* TBItem9;   // Actions
  QAction* TBItem12;  // Status
  QAction* DisplayOpenCalls1;
  QAction* DisplayCompletedCalls1;
  QAction* DisplayAllCalls1;
  QAction* OpenFollowUps1;
  QAction* DisplayCompletedFollowUps1;
  QAction* DisplayAllFollowUps1;
  QAction* MaintainCallers1;
  QAction* Users1;
  QAction* MaintainRegardingDescriptions1;
  QAction* mnuResponseclick;
  QAction* asks1;
  QAction* TBItem3;  // Area Codes
  QAction* StatusCodes1;
  QAction* mnuPrintCalls;
  QAction* mnuPrintFollowup;
  QAction* mnuPrintScreen;
  QAction* mnusyssetup;
  QAction* TBItem1;  // Spell Check Configuration
  QAction* Help2_OLD_OLD;
  QAction* WebSite1_OLD_OLD;
  QAction* Upgrades1_OLD_OLD;
  QAction* SendFeedback1_OLD_OLD;
  QAction* About1_OLD_OLD;

  // ---- pop-ups, icon and the other components
  QMenu* mnuActions;  // the Actions memo's responses, rebuilt by every set-up
  velmor::NotificationIcon* CoolTrayIcon1;
  QMenu* mnuIcon;
  QAction* RestoreQuorrin1;
  QAction* HideQuorrin1;
  QAction* AboutQuorrin1;
  QAction* ShutdownQuorrin1;
  QTimer* Timer1;
  QPlainTextEdit* wrkmemo;
  velmor::PersistentValues* VelmorCalls;
  velmor::calllog::PrintedReport* ppDspCall;  // the call shown, printed (umainprint.cpp)

  // ---- handlers of this window's own behaviour
  void mnusyssetupClick();
  bool eTimeKeyPress(QKeyEvent& key);
  bool eNameKeyPress(QKeyEvent& key);
  bool eDetailsKeyPress(QKeyEvent& key);
  bool eActionsKeyPress(QKeyEvent& key);
  void eTaskPropertiesCloseUp();
  void eTaskExit();
  void eRegardsExit();
  bool eTaskKeyDown(QKeyEvent& key);
  void TBItem11Click();
  void TBItem4Click();
  void TBItem8Click();
  void TBItem7Click();
  void TBItem6Click();
  void TBItem5Click();
  void TBItem9Click();
  void TBItem12Click();
  void Timer1Timer();
  void Shader1Click();
  void AdvPanel1Click();
  void CoolTrayIcon1DblClick();
  void HideQuorrin1Click();

  // ---- the views
  void DisplayOpenCalls1Click();
  void DisplayCompletedCalls1Click();
  void DisplayAllCalls1Click();
  void OpenFollowUps1Click();
  void DisplayCompletedFollowUps1Click();
  void DisplayAllFollowUps1Click();
  void btnshowcallfollowupsClick();
  void btnShowOpenCallsClick();

  // ---- handlers filled in with the calls and follow-ups
  void dbnavBtnInsert();
  void dbnavBtnDelete();
  void btnfollowupClick();
  void eStatusPropertiesCloseUp();
  void btnInsertTimeClick();
  void btnInsertActionTimeClick();
  void mnuActionsItemsClick(QAction* sender);
  void Exit1Click();
  // ... with the caller lookup
  void eNamePropertiesCloseUp();
  void eNameExit();
  void eExtExit();
  // ... with the area-code and regarding lookups
  void eRegardsPropertiesNewLookupDisplayText(const QString& text);
  void ePhonePropertiesChange();
  void ePhoneExit();
  // ... with the callers window and the list dialogs
  void AdvToolButton3Click();
  void MaintainCallers1Click();
  void AdvToolButton1Click();
  void Users1Click();
  void MaintainRegardingDescriptions1Click();
  void mnuResponseclickClick();
  void asks1Click();
  void TBItem3Click();
  void StatusCodes1Click();
  // ... with the reports
  void mnuPrintCallsClick();
  void mnuPrintFollowupClick();
  void mnuPrintScreenClick();
  // ... with help, web pages, updates, the about box and the spell checker
  void TBItem2Click();
  void TBItem1Click();
  void Help2_OLD_OLDClick();
  void WebSite1_OLD_OLDClick();
  void Upgrades1_OLD_OLDClick();
  void SendFeedback1_OLD_OLDClick();
  void About1_OLD_OLDClick();
  void AddictBeforeChange();
  // ... with the backup and restore start
  void BackupSaveDatafilestoArchives1Click();
  void BackupSaveDataFilestoArchives2Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  bool dataBound_ = false;

  // construction (umain.cpp)
  void createBackground();
  void createGrid();
  void createEntryFields();
  void createSmallButtons();
  void createBottomBar();
  void setTabOrder();
  void bindFieldEvents();
  void bindDataControls();
  void showLargePhone();
  // menus (umainmenus.cpp)
  void createMenuBar();
  void createFileAndEditMenus();
  void createDisplayMenu();
  void createOtherMenus();
  void createMenuBarLabels();
  void createIconAndTimer();
  // reports (umainprint.cpp)
  void createOneCallReport();
  // set-up steps (umainsetup.cpp)
  void applyHeadings();
  void applyDateFormat();
  void countOpenFollowUps();
  void rebuildResponseMenu();
  void applyPhoneMask();
  void refreshCalls();
  void postModifiedCall();
  // views (umainviews.cpp)
  void applyView(QAction* item, const QString& filter, const QString& viewName);
  void applyStartView();
  void checkView(QAction* item);
};

extern Tfmmain* fmmain;

// The program-wide strings of this unit: the Question answer ("Yes"/"No") and the
// Follow-up report flag ("Y"/"N"); both empty at start.
extern QString questionAnswer;
extern QString followUpReportFlag;
