#pragma once
// The main window driven offscreen: a data folder with calls written through the
// engine, the window shown and active, keys typed into its fields, and what the grid
// and the calls cursor hold read back.
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "udm.h"
#include "umain.h"
#include "uoptions.h"
#include "widgets/dbgrid.h"
#include "widgets/notificationicon.h"

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class MainWindowTest : public CallLogTest {
 public:
  struct Call {
    int number;
    const char* type = "C";
    const char* status = "Open";
    bool followup = false;
    const char* name = "";
    const char* user = "ann";
    int pointer = 0;
  };

 protected:

  void SetUp() override {
    CallLogTest::SetUp();
    velmor::NotificationIcon::setAvailableForTesting(true);
    makeFolder();
  }
  void TearDown() override {
    CallLogTest::TearDown();
    velmor::NotificationIcon::setAvailableForTesting(std::nullopt);
  }

  // A call row written through the engine, before the program opens the folder.
  void addCall(const Call& c) {
    std::map<std::string, velmor::table::Value> values = {
        {"DUser", c.user},     {"Dcnumber", int32_t(c.number)}, {"Dcpointer", int32_t(c.pointer)},
        {"Dctype", c.type},    {"DFollowup", c.followup},       {"DStatus", c.status},
        {"DName", c.name},     {"DDate", velmor::table::dateFromYmd(2016, 4, 8)}};
    velmor::table::Record row;
    for (const auto& f : velmor::calllog::callsTable().fields) {
      auto v = values.find(f.name);
      row.push_back(v == values.end() ? velmor::table::Value() : v->second);
    }
    appendRow("calls.adt", row);
  }
  void addCalls(const std::vector<Call>& calls) {
    for (const Call& c : calls) addCall(c);
  }

  // Creates the program on the folder and shows its main window, active.
  void start() {
    createProgram();
    showMainWindow();
    activate();
  }
  void activate() {
    fmmain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fmmain));
  }

  // Runs the options item, the dialog answered by `change` (run on the dialog's record).
  void runOptions(const std::function<void()>& change) {
    QTimer::singleShot(0, fmOptions, [change] {
      change();
      fmOptions->reject();
    });
    fmmain->mnusyssetup->trigger();
    QApplication::processEvents();
  }
  void setSystemOption(const char* field, bool on) {
    runOptions([=] {
      dm->dbsys.edit();
      dm->dbsys.fieldByName(field).setAsBoolean(on);
      dm->dbsys.post();
    });
  }

  void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(w, k, mods);
    QApplication::processEvents();
  }
  QString focusName() const {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString("<none>");
  }

  // The call numbers of the rows the cursor's view holds, in index order (the cursor
  // ends on its first row).
  std::vector<int> viewNumbers() {
    std::vector<int> numbers;
    auto& calls = dm->dbcalls;
    for (calls.first(); !calls.eof(); calls.next())
      numbers.push_back(calls.fieldByName("Dcnumber").asInteger());
    calls.first();
    return numbers;
  }
  int currentNumber() { return dm->dbcalls.fieldByName("Dcnumber").asInteger(); }
  int gridRows() { return fmmain->grdcalls->gridModel()->rowCount(); }
  QString gridCell(int row, int column) { return fmmain->grdcalls->gridModel()->cellText(row, column); }
  std::vector<QString> checkedViews() {
    std::vector<QString> names;
    for (QAction* a : {fmmain->DisplayOpenCalls1, fmmain->DisplayCompletedCalls1, fmmain->DisplayAllCalls1,
                       fmmain->OpenFollowUps1, fmmain->DisplayCompletedFollowUps1,
                       fmmain->DisplayAllFollowUps1})
      if (a->isChecked()) names.push_back(a->text());
    return names;
  }
};
