#pragma once
// The notification-area icon of a window: hidden until the window is first hidden to
// it, then shown until the program ends. A left or right click opens its menu, a double
// click emits doubleClicked(). With minimize-to-icon on, minimizing the window hides it
// to the icon.
//
// Where the desktop has no notification area, hiding leaves the window minimized on
// the task bar instead: a window is never hidden with no way back.
#include <QObject>
#include <optional>

class QMenu;
class QSystemTrayIcon;
class QTimer;
class QWidget;
class QIcon;

namespace velmor {

class NotificationIcon : public QObject {
  Q_OBJECT
 public:
  explicit NotificationIcon(QWidget* window);
  ~NotificationIcon() override;

  QMenu* menu() const { return menu_; }
  void setIcon(const QIcon& icon);
  void setToolTip(const QString& text);
  void setMinimizeToIcon(bool on) { minimizeToIcon_ = on; }

  // Whether the desktop has a notification area (tests may decide it).
  static bool isAvailable();
  static void setAvailableForTesting(std::optional<bool> available);

  // Hides the window to the icon. Without a notification area, minimizes it instead and
  // returns false.
  bool hideWindow();
  // Shows the window normally again and brings it to the front.
  void restoreWindow();
  bool isIconVisible() const;
  QSystemTrayIcon* trayIcon() const { return icon_; }
  bool isMenuPending() const;  // a click came and its menu opens unless a second follows

 signals:
  void doubleClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onActivated(int reason);
  void openMenu();

  QWidget* window_;
  QSystemTrayIcon* icon_;
  QMenu* menu_;
  QTimer* singleClick_;
  bool minimizeToIcon_ = true;
};

}  // namespace velmor
