/*
 * Ties a window to a tray icon. A one-shot timer tells a single click from a double click: Trigger
 * starts the timer, DoubleClick stops it and emits doubleClicked(), and only a timer that runs out
 * opens the menu at the cursor. Minimizing, watched through an event filter on the window, hides
 * the window to the icon on the next event-loop pass. isAvailable() checks a process-wide test
 * override before asking Qt about the tray.
 */
#include "notificationicon.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace velmor {

namespace {

// A function-local static shared by every instance; nullopt means Qt decides.
std::optional<bool>& availabilityOverride() {
  static std::optional<bool> value;
  return value;
}

// A plain round icon for when the program sets none of its own.
QIcon defaultIcon() {
  // Drawn on a transparent pixmap, so the corners outside the circle stay clear.
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0, 90, 160));
  p.setPen(QPen(QColor(0, 50, 100), 2));
  p.drawEllipse(3, 3, 26, 26);
  p.setPen(QPen(Qt::white, 3));
  p.drawLine(11, 10, 11, 22);
  p.drawLine(11, 22, 21, 22);
  return QIcon(pixmap);
}

}  // namespace

// The icon and the timer are children of this object. The menu is a child of the window and goes
// with it.
NotificationIcon::NotificationIcon(QWidget* window)
    : QObject(window),
      window_(window),
      icon_(new QSystemTrayIcon(this)),
      menu_(new QMenu(window)),
      singleClick_(new QTimer(this)) {
  // The window's own icon wins when it has one.
  icon_->setIcon(window->windowIcon().isNull() ? defaultIcon() : window->windowIcon());
  icon_->setContextMenu(menu_);
  // A double click starts with a click: open the menu only once no second click came.
  singleClick_->setSingleShot(true);
  // The single-click wait lasts one system double-click interval, so a second click in time stops
  // it before it opens the menu.
  singleClick_->setInterval(QApplication::styleHints()->mouseDoubleClickInterval());
  connect(singleClick_, &QTimer::timeout, this, &NotificationIcon::openMenu);
  connect(icon_, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) { onActivated(int(reason)); });
  // Lets eventFilter see the window's state changes.
  window->installEventFilter(this);
}

NotificationIcon::~NotificationIcon() = default;

void NotificationIcon::setIcon(const QIcon& icon) { icon_->setIcon(icon); }
void NotificationIcon::setToolTip(const QString& text) { icon_->setToolTip(text); }

bool NotificationIcon::isAvailable() {
  // A value set by setAvailableForTesting takes precedence over the real tray check.
  if (availabilityOverride()) return *availabilityOverride();
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void NotificationIcon::setAvailableForTesting(std::optional<bool> available) {
  availabilityOverride() = available;
}

bool NotificationIcon::isIconVisible() const { return icon_->isVisible(); }
bool NotificationIcon::isMenuPending() const { return singleClick_->isActive(); }

bool NotificationIcon::hideWindow() {
  if (!isAvailable()) {
    // Without a tray the window stays on the task bar. Calling again while it is already minimized
    // does nothing.
    if (!window_->isMinimized()) window_->showMinimized();
    return false;
  }
  // Shows the icon the first time. Nothing here hides it again, and restoreWindow leaves it shown.
  icon_->show();
  window_->hide();
  return true;
}

void NotificationIcon::restoreWindow() {
  if (window_->isMinimized()) {
    // Clears only the minimized bit, so a maximized window comes back maximized.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

bool NotificationIcon::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::WindowStateChange && minimizeToIcon_ &&
      window_->isMinimized() && isAvailable()) {
    // Hiding from inside the state change confuses some window managers: do it next.
    QTimer::singleShot(0, this, [this] {
      // Checked again, because the window may have been restored before this runs.
      if (window_->isMinimized()) hideWindow();
    });
  }
  // The event always goes on to the window.
  return false;
}

void NotificationIcon::onActivated(int reason) {
  switch (QSystemTrayIcon::ActivationReason(reason)) {
    // A new click restarts the wait.
    case QSystemTrayIcon::Trigger: singleClick_->start(); break;
    case QSystemTrayIcon::DoubleClick:
      singleClick_->stop();
      emit doubleClicked();
      break;
    // Other reasons, such as Context, open no menu here.
    default: break;  // the context menu opens by itself
  }
}

void NotificationIcon::openMenu() { menu_->popup(QCursor::pos()); }

}  // namespace velmor
