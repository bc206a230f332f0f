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
  disabled->setEnabled(false);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  first->setFocus();
  QApplication::processEvents();

  velmor::postNextControl(&window);
  EXPECT_EQ(QApplication::focusWidget(), first) << "the move is queued, not immediate";
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), third);
}
