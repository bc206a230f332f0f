/*
 * Checks the two focus helpers. postNextControl queues the move to the next enabled control of a
 * window, and that move happens only once events are processed. focusControl moves focus into a
 * control even while its window is inactive, and still delivers a focus-out to the control that
 * held the focus. Each test builds its own window and waits for it to become active before setting
 * the first focus.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "core/nextcontrol.h"

TEST(NextControl, PostedRequestMovesFocusAfterTheCurrentEventSkippingDisabledControls) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* first = new QLineEdit;
  auto* disabled = new QLineEdit;
  auto* third = new QCheckBox("x");
  layout->addWidget(first);
  layout->addWidget(disabled);
  layout->addWidget(third);
  // The disabled field lies between first and third in the tab order, so the move must skip it.
  disabled->setEnabled(false);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  first->setFocus();
  // Lets the focus change settle before the move is posted, so the check after posting sees only
  // the posted move.
  QApplication::processEvents();

  velmor::postNextControl(&window);
  // Straight after posting, the focus is still where it was.
  EXPECT_EQ(QApplication::focusWidget(), first) << "the move is queued, not immediate";
  QApplication::processEvents();
  // The move skipped the disabled field and landed on the check box.
  EXPECT_EQ(QApplication::focusWidget(), third);
}

namespace {
// Counts the focus-outs a control receives.
struct FocusOuts : QObject {
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) ++count;
    return false;
  }
};
}  // namespace

TEST(NextControl, FocusMovedWhileTheWindowIsInactiveStillLeavesTheFocusedControl) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* first = new QLineEdit;
  auto* second = new QLineEdit;
  layout->addWidget(first);
  layout->addWidget(second);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  first->setFocus();
  QApplication::processEvents();

  // Another window took the activation, as a dialog does until the window system
  // activates the first window again after the dialog has closed.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  // Hiding the other window leaves the first window inactive, as the comment above describes.
  other.hide();
  FocusOuts outs;
  // Installed only after the activation moved away, so focus-outs caused by that deactivation are
  // not counted and the count holds just the one from focusControl.
  first->installEventFilter(&outs);

  velmor::focusControl(second);
  // Exactly one focus-out: the control that held the focus while the window was inactive is left
  // once.
  EXPECT_EQ(outs.count, 1) << "the control that had the focus is left";
  EXPECT_TRUE(second->hasFocus());
}
