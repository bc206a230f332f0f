// The window services: the gradient background, a menu's leading separator, the
// notification-area icon (never a window hidden with no way back) and the values kept
// under the product key.
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "widgets/gradientpanel.h"
#include "widgets/menus.h"
#include "widgets/notificationicon.h"
#include "widgets/persistence.h"

namespace velmor {
namespace {

// With 100 steps, band 0 is the first colour and band 99 the second. Red falls by 48 in all. Band
// 50 expects 240 - 2449 / 99 = 240 - 24 = 216, which is 48 * 50 / 99 rounded to the nearest.
TEST(GradientPanel, BandsRunFromTheFirstColourToTheSecond) {
  GradientPanel panel;
  panel.setColors(QColor(240, 251, 255), QColor(192, 192, 192));
  panel.setSteps(100);
  EXPECT_EQ(panel.bandColor(0), QColor(240, 251, 255));
  EXPECT_EQ(panel.bandColor(99), QColor(192, 192, 192));
  EXPECT_EQ(panel.bandColor(50).red(), 240 - (48 * 50 + 49) / 99);

  // At 200 pixels high, each of the 100 bands is 2 pixels. Row 1 is compared at two x positions to
  // show that a band is uniform across the width.
  panel.resize(50, 200);
  const QImage image = panel.grab().toImage();
  EXPECT_EQ(image.pixelColor(10, 0), QColor(240, 251, 255));
  EXPECT_EQ(image.pixelColor(10, 199), QColor(192, 192, 192));
  EXPECT_EQ(image.pixelColor(10, 1), image.pixelColor(40, 1)) << "bands run across";
}

TEST(GradientPanel, ClickOnThePanelButNotOnAChild) {
  GradientPanel panel;
  panel.resize(200, 100);
  auto* child = new QPushButton("child", &panel);
  child->setGeometry(0, 0, 50, 20);
  panel.show();
  QSignalSpy clicks(&panel, &GradientPanel::clicked);
  // (150, 80) lies outside the child's 50 by 20 rectangle, so only this click should count.
  QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(150, 80));
  QTest::mouseClick(child, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
}

// Down the column near the menu's right edge, above the first item: the frame's edge,
// then the menu's background, then the separator's line, then background again. A
// separator drawn against the frame (or none) gives one run of drawn pixels, not two.
TEST(Menus, LeadingSeparatorIsDrawnClearOfTheFrame) {
  QMenu menu;
  // Called before the separator is added to the menu.
  keepLeadingSeparator(&menu);
  QAction* separator = menu.addSeparator();
  QAction* close = menu.addAction("Close");
  menu.popup(QPoint(100, 100));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  // A zero height would mean the separator takes no room, and the scan below would then prove
  // nothing.
  ASSERT_GT(menu.actionGeometry(separator).height(), 0);
  const QImage image = menu.grab().toImage();
  const int column = image.width() - 10;
  // The background is sampled in the same column, level with the centre of Close. This assumes
  // Close's text does not reach 10 pixels from the right edge.
  const QColor background = image.pixelColor(column, menu.actionGeometry(close).center().y());
  int drawnRuns = 0;
  bool inRun = false;
  // Only the rows above Close are scanned, so the item itself is never counted.
  for (int y = 0; y < menu.actionGeometry(close).top(); ++y) {
    const bool drawn = image.pixelColor(column, y) != background;
    if (drawn && !inRun) ++drawnRuns;
    inRun = drawn;
  }
  EXPECT_EQ(drawnRuns, 2);
}

class NotificationIconTest : public ::testing::Test {
 protected:
  // Clears the override so the next test starts from the platform's real availability.
  void TearDown() override { NotificationIcon::setAvailableForTesting(std::nullopt); }
};

TEST_F(NotificationIconTest, WithoutANotificationAreaHidingLeavesTheWindowMinimized) {
  NotificationIcon::setAvailableForTesting(false);
  QWidget window;
  NotificationIcon icon(&window);
  window.show();
  // hideWindow() reports false and minimizes, so the window stays reachable.
  EXPECT_FALSE(icon.hideWindow());
  EXPECT_TRUE(window.isVisible()) << "on the task bar, not hidden";
  EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
  EXPECT_FALSE(icon.isIconVisible());

  window.setWindowState(Qt::WindowMinimized);  // minimizing by the title bar: the same
  QApplication::processEvents();
  EXPECT_TRUE(window.isVisible());
}

TEST_F(NotificationIconTest, HidesToTheIconAndRestores) {
  NotificationIcon::setAvailableForTesting(true);
  QWidget window;
  NotificationIcon icon(&window);
  window.show();
  // When an area exists, the window hides and the icon appears.
  EXPECT_TRUE(icon.hideWindow());
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(icon.isIconVisible());

  icon.restoreWindow();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(icon.isIconVisible()) << "the icon stays once shown";

  window.setWindowState(Qt::WindowMinimized);  // minimizing hides to the icon
  QApplication::processEvents();
  EXPECT_FALSE(window.isVisible());
}

// No availability is forced here. The tray signals are emitted by hand, so no real notification
// area is needed.
TEST_F(NotificationIconTest, ClickOpensTheMenuUnlessItIsADoubleClick) {
  QWidget window;
  NotificationIcon icon(&window);
  QSignalSpy doubleClicks(&icon, &NotificationIcon::doubleClicked);
  // A single Trigger only marks the menu as pending. The DoubleClick that follows clears that and
  // emits doubleClicked once.
  emit icon.trayIcon()->activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(icon.isMenuPending());
  emit icon.trayIcon()->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_FALSE(icon.isMenuPending()) << "the double click's first click opens no menu";
  EXPECT_EQ(doubleClicks.count(), 1);
  EXPECT_EQ(icon.trayIcon()->contextMenu(), icon.menu()) << "a right click opens the same menu";
}

class PersistentValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both formats' user-scope files are redirected into the temporary folder before any QSettings
    // object is made, so real user settings stay untouched.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
  }
  // Opens the same organization and application names that the stored values are then read back
  // under.
  static QSettings settings() { return QSettings("BrackwynSoft", "Quorrin"); }
  QTemporaryDir dir;
};

TEST_F(PersistentValuesTest, SavedWhenTheOwnerIsDestroyedAndLoadedOnceTheLoopRuns) {
  {
    QString printer = "Office laser";  // outlives the window, which saves at its end
    QWidget window;
    auto* values = new PersistentValues(&window);
    values->addWindowPosition(&window, "(TForm)_Top", "Left");
    values->addItem("ppDspCall_PrinterSetup.PrinterName", [&] { return printer; },
                    [&](const QString& v) { printer = v; });
    window.move(130, 70);
  }
  EXPECT_EQ(settings().value("(TForm)_Top").toString(), "70");
  EXPECT_EQ(settings().value("Left").toString(), "130");
  EXPECT_EQ(settings().value("ppDspCall_PrinterSetup.PrinterName").toString(), "Office laser");

  QString printer;
  QWidget window;
  window.move(10, 10);
  auto* values = new PersistentValues(&window);
  values->addWindowPosition(&window, "(TForm)_Top", "Left");
  values->addItem("ppDspCall_PrinterSetup.PrinterName", [&] { return printer; },
                  [&](const QString& v) { printer = v; });
  // Loading is deferred: the position is unchanged until processEvents() runs the queued load.
  values->loadWhenRunning();
  EXPECT_EQ(window.pos(), QPoint(10, 10)) << "not before the message loop runs";
  QApplication::processEvents();
  EXPECT_EQ(window.pos(), QPoint(130, 70));
  EXPECT_EQ(printer, "Office laser");
}

TEST_F(PersistentValuesTest, NothingStoredLeavesTheWindowWhereItIs) {
  QWidget window;
  window.move(25, 35);
  // It has no owner, so only the explicit load() calls act, and it lives on the stack.
  PersistentValues values(nullptr);
  values.addWindowPosition(&window, "(TForm)_Top", "Left");
  values.load();
  EXPECT_EQ(window.pos(), QPoint(25, 35));
  // A value that is not a number is ignored just like a missing one, so the position stays.
  settings().setValue("(TForm)_Top", "not a number");
  values.load();
  EXPECT_EQ(window.pos(), QPoint(25, 35));
}

}  // namespace
}  // namespace velmor
