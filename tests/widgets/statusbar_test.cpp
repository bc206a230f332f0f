// The status bar: the hint of the control under the mouse, and today's date in the
// program's short date format, which follows a change of the format.
#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QStatusTipEvent>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "dataset/settings.h"
#include "widgets/statusbar.h"

namespace velmor {
namespace {

TEST(HintStatusBar, ShowsTheHintOfTheControlUnderTheMouse) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* date = new QLineEdit(&window);
  date->setToolTip("Date of Call");
  auto* plain = new QLineEdit(&window);
  auto* bar = new HintStatusBar(&window);
  layout->addWidget(date);
  layout->addWidget(plain);
  layout->addWidget(bar);

  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(date, &enter);
  EXPECT_EQ(bar->hintText(), "Date of Call");
  QApplication::sendEvent(plain, &enter);
  EXPECT_EQ(bar->hintText(), "");
  QStatusTipEvent tip("Exit the program");  // a menu item's hint
  QApplication::sendEvent(plain, &tip);
  EXPECT_EQ(bar->hintText(), "Exit the program");

  QWidget elsewhere;  // another window's controls leave it alone
  elsewhere.setToolTip("other");
  QApplication::sendEvent(&elsewhere, &enter);
  EXPECT_EQ(bar->hintText(), "Exit the program");
}

TEST(HintStatusBar, DatePanelFollowsTheDateFormat) {
  auto& settings = data::ClientSettings::instance();
  HintStatusBar bar;
  const QDate today = QDate::currentDate();
  EXPECT_EQ(bar.dateText(), today.toString("MM/dd/yyyy"));
  settings.setDateFormat("dd/MM/ccyy");
  EXPECT_EQ(bar.dateText(), today.toString("dd/MM/yyyy"));
  settings.setDateFormat("MM/dd/ccyy");
  EXPECT_EQ(bar.dateText(), today.toString("MM/dd/yyyy"));
}

}  // namespace
}  // namespace velmor
