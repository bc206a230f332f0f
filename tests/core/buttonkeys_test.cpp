/*
 * Checks that, once velmor::pressFocusedButtonsOnEnter has run, a plain Return or keypad Enter on
 * a focused push or tool button clicks it exactly once without changing its checked state, while
 * Ctrl+Return and a focused check box get no click. It also checks that an entry field which
 * handles Enter itself, by posting a move to the next control, does not have that same key press
 * the button the focus lands on. The fixture builds a main window of four controls and waits until
 * it is active, since key clicks reach only the focused widget of the active window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/buttonkeys.h"
#include "core/nextcontrol.h"

namespace {

// A main window (not a dialog, where Qt presses buttons itself) with a push button, a
// flat tool button, a check box and an entry field that moves on at Enter.
class ButtonKeys : public testing::Test {
 protected:
  void SetUp() override {
    velmor::pressFocusedButtonsOnEnter();
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    push = new QPushButton("Exit");
    // With auto-default off, the push button is no default button, so any click it gets comes from
    // the focused-button handling under test.
    push->setAutoDefault(false);
    tool = new QToolButton;
    tool->setText("Set Location");
    // QToolButton takes focus only by Tab unless told otherwise; StrongFocus also lets it take
    // focus from clicks.
    tool->setFocusPolicy(Qt::StrongFocus);
    check = new QCheckBox("Option");
    field = new QLineEdit;
    // The field's Enter is handled by this filter rather than by the button pressing.
    field->installEventFilter(&fieldEnter);
    for (QWidget* w : {static_cast<QWidget*>(push), static_cast<QWidget*>(tool),
                       static_cast<QWidget*>(check), static_cast<QWidget*>(field)})
      layout->addWidget(w);
    window.setCentralWidget(panel);
    window.show();
    window.activateWindow();
    // Key clicks are delivered to the focus widget only in an active window, so the fixture stops
    // here rather than letting every case fail on a missing focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // Enter in the field moves on, as the entry fields' key handlers do.
  struct FieldEnter : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() != QEvent::KeyPress) return false;
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
      // The move is queued, as the NextControl test shows, so the focus changes only after this
      // key event has been handled.
      velmor::postNextControl(static_cast<QWidget*>(watched)->window());
      // Returning true consumes the key, so neither the field nor any other handler sees this
      // Enter.
      return true;
    }
  } fieldEnter;

  QMainWindow window;
  QPushButton* push = nullptr;
  QToolButton* tool = nullptr;
  QCheckBox* check = nullptr;
  QLineEdit* field = nullptr;
};

TEST_F(ButtonKeys, EnterOrKeypadEnterPressesTheFocusedButton) {
  struct Case {
    QAbstractButton* button;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int clicks;
  };
  // Each case gives the focused control, the key with its modifiers, and how many clicked signals
  // it must produce.
  const Case cases[] = {
      {push, Qt::Key_Return, Qt::NoModifier, 1},
      {push, Qt::Key_Enter, Qt::KeypadModifier, 1},
      {tool, Qt::Key_Return, Qt::NoModifier, 1},
      {push, Qt::Key_Return, Qt::ControlModifier, 0},  // not a plain Enter
      {check, Qt::Key_Return, Qt::NoModifier, 0},      // a check box is no push button
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button->text().toStdString() + " " + std::to_string(c.key));
    c.button->setFocus();
    QSignalSpy clicked(c.button, &QAbstractButton::clicked);
    // The checked state is recorded before the key so the test can show that pressing neither
    // toggles a button nor ticks the check box.
    const bool checked = c.button->isChecked();
    QTest::keyClick(c.button, c.key, c.modifiers);
    EXPECT_EQ(clicked.count(), c.clicks);
    EXPECT_EQ(c.button->isChecked(), checked);
  }
}

TEST_F(ButtonKeys, FieldsKeepTheirOwnEnter) {
  field->setFocus();
  QSignalSpy clicked(push, &QAbstractButton::clicked);
  QTest::keyClick(field, Qt::Key_Return);
  // Runs the move that the filter queued.
  QApplication::processEvents();
  // Tab order follows creation order (push, tool, check, field), so the control after the field
  // wraps round to the push button.
  EXPECT_EQ(QApplication::focusWidget(), push) << "the field moved on";
  // The Enter was consumed before the queued move ran, so the push button that then took the focus
  // receives no click from it.
  EXPECT_EQ(clicked.count(), 0) << "the button the focus reached is not pressed by the same key";
}

}  // namespace
