#pragma once
// The main window's call operations driven offscreen: users, responses and calls
// written through the engine before the program opens the folder, a fixed clock and
// the English (United States) formats, and the stored rows read back through the
// engine, field by field.
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <cctype>

#include "mainwindowfixture.h"
#include "umaincalls.h"
#include "widgets/dbedits.h"
#include "widgets/dblookupcombo.h"
#include "widgets/dbmemo.h"
#include "widgets/dbnavigator.h"

class CallsTest : public MainWindowTest {
 public:
  // One stored row, its fields by name without regard to letter case.
  struct Row {
    std::map<std::string, velmor::table::Value> values;
    const velmor::table::Value& operator[](std::string name) const {
      std::transform(name.begin(), name.end(), name.begin(), ::tolower);
      static const velmor::table::Value none;
      auto v = values.find(name);
      return v == values.end() ? none : v->second;
    }
    std::string text(const char* name) const { return (*this)[name].text(); }
    int number(const char* name) const { return (*this)[name].integer(); }
    bool flag(const char* name) const { return (*this)[name].logical(); }
  };

  // 04/08/2016 3:15:07 PM on the workstation's clock.
  static QDateTime clockMoment() { return {QDate(2016, 4, 8), QTime(15, 15, 7)}; }
  static constexpr const char* kStamp = "04/08/2016 3:15:07 PM";

 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Dates month first, as the option sets them.
    velmor::table::Record system;
    for (const auto& f : velmor::calllog::systemTable().fields)
      system.push_back(f.name == "qopt20" ? velmor::table::Value(true) : velmor::table::Value());
    appendRow("sys.adt", system);
    moment_ = clockMoment();
    velmor::calllog::setCallClockForTesting([this] { return moment_; });
  }
  void TearDown() override {
    velmor::calllog::setCallClockForTesting({});
    QLocale::setDefault(QLocale::system());
    MainWindowTest::TearDown();
  }

  void addUser(const char* name, int lastNumber) {
    appendRow("users.adt", {velmor::table::Value(name), velmor::table::Value(), int32_t(lastNumber),
                            velmor::table::Value("Sales")});
  }
  void addResponses(const std::vector<const char*>& texts) {
    for (const char* t : texts) appendRow("resp.adt", {velmor::table::Value(t)});
  }
  // A call row with any fields given by name (the others empty).
  void addRow(const std::map<std::string, velmor::table::Value>& given) {
    velmor::table::Record row;
    for (const auto& f : velmor::calllog::callsTable().fields) {
      auto v = given.find(f.name);
      row.push_back(v == given.end() ? velmor::table::Value() : v->second);
    }
    appendRow("calls.adt", row);
  }

  // Every live row of a table in stored order (for calls: the order of posting).
  std::vector<Row> stored(const std::string& file) {
    std::vector<Row> rows;
    auto t = velmor::table::Table::open(tablePath(file));
    EXPECT_TRUE(t.isOk()) << t.status().message();
    if (!t) return rows;
    const auto& fields = (*t)->fields();
    for (auto id = (*t)->first(-1); id; id = (*t)->next(-1, *id)) {
      auto record = (*t)->read(*id);
      Row row;
      for (size_t i = 0; i < fields.size(); ++i) {
        std::string name = fields[i].name;
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        row.values[name] = record.value()[i];
      }
      rows.push_back(row);
    }
    return rows;
  }
  std::vector<Row> storedCalls() { return stored("calls.adt"); }
  int storedLastNumber() {
    auto users = stored("users.adt");
    return users.empty() ? -1 : users.front().number("Ucurrcallno");
  }

  static velmor::table::Date day(int y, int m, int d) { return velmor::table::dateFromYmd(y, m, d); }
  static velmor::table::Time timeOfDay(const QTime& t) { return {t.msecsSinceStartOfDay()}; }

  // The status list opened, `text` chosen with the keyboard, the list closed by Enter;
  // with no text the list is opened and closed without a choice.
  void closeStatusList(const QString& text = {}) {
    auto* status = fmmain->eStatus;
    status->setFocus();
    status->showPopup();
    QApplication::processEvents();
    if (text.isEmpty()) {
      status->hidePopup();
    } else {
      const int at = status->findText(text);
      ASSERT_GE(at, 0) << text.toStdString();
      status->view()->setCurrentIndex(status->model()->index(at, status->modelColumn()));
      QTest::keyClick(status->view(), Qt::Key_Return);
    }
    QApplication::processEvents();
  }
  void press(velmor::DbNavigator::Button which) {
    fmmain->DBAdvNavigator1->button(which)->click();
    QApplication::processEvents();
  }

  QDateTime moment_;
};
