#pragma once
// The list maintenance dialogs driven offscreen: rows written through the engine before
// the program opens the folder, the main window shown (which opens the tables), a
// dialog opened without blocking and made active, keys typed into its fields, and the
// rows read back from the file.
#include <QAction>
#include <QApplication>
#include <QTest>
#include <map>
#include <string>
#include <vector>

#include "calllog/tables.h"
#include "core/messages.h"
#include "fixture.h"
#include "listdialog.h"
#include "udm.h"
#include "umain.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class ListDialogTest : public CallLogTest {
 protected:
  void SetUp() override {
    CallLogTest::SetUp();
    makeFolder();
  }

  // A row of `file` with these field values (other fields empty), written by the engine.
  void addRow(const std::string& file, const std::map<std::string, velmor::table::Value>& values) {
    velmor::table::Record row;
    for (const auto& f : velmor::calllog::tableInVersion(file, velmor::calllog::DataVersion::Current).fields) {
      auto v = values.find(f.name);
      row.push_back(v == values.end() ? velmor::table::Value() : v->second);
    }
    appendRow(file, row);
  }
  void addTexts(const std::string& file, const std::string& field, const std::vector<std::string>& texts) {
    for (const std::string& t : texts) addRow(file, {{field, velmor::table::Value(t)}});
  }

  // The stored values of `field` in stored order as texts, read from the file.
  std::vector<QString> stored(const std::string& file, const std::string& field) {
    std::vector<QString> texts;
    auto t = velmor::table::Table::open(tablePath(file));
    EXPECT_TRUE(t.isOk()) << t.status().message();
    if (!t.isOk()) return texts;
    const int index = (*t)->fieldIndex(field);
    for (auto id = (*t)->first(-1); id; id = (*t)->next(-1, *id)) {
      const velmor::table::Value v = (*t)->read(*id).value()[size_t(index)];
      texts.push_back(std::holds_alternative<int32_t>(v.storage()) ? QString::number(v.integer())
                                                                    : QString::fromStdString(v.text()));
    }
    return texts;
  }

  void start() {
    createProgram();
    showMainWindow();
  }
  // Opens the dialog without waiting for it to close and makes it the active window.
  void openActive(ListDialog* dialog) {
    dialog->open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  }
  // Keys reach the control that has the focus, as they do from the keyboard.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    QApplication::processEvents();  // the posted move to the next control
  }
  void type(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClicks(field, text);
  }

  static QStringList shownTexts() { return velmor::Messages::shownTexts(); }
};
