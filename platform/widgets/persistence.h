#pragma once
// Chosen values of a window kept under the product key (QSettings "BrackwynSoft" /
// "Quorrin"): each item is a string value with its own name, read back into the
// window once the message loop runs and written when the window is destroyed.
//
// Make it a child of the window it serves: its destructor runs inside the window's and
// saves every item then. Tests point QSettings at a temporary place (QSettings::setPath).
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace velmor {

class PersistentValues : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kOrganization = "BrackwynSoft";
  static constexpr const char* kApplication = "Quorrin";

  explicit PersistentValues(QObject* owner);
  ~PersistentValues() override;  // saves

  // `read` gives the value to store; `apply` takes a stored value back.
  void addItem(const QString& name, std::function<QString()> read,
               std::function<void(const QString&)> apply);
  // The window's top and left edges, in pixels, as decimal texts.
  void addWindowPosition(QWidget* window, const QString& topName, const QString& leftName);

  // Loads the stored values as soon as the message loop runs (call it at start).
  void loadWhenRunning();
  // Applies every stored value now; items without a stored value are left alone.
  void load();
  void save();

 private:
  struct Item {
    QString name;
    std::function<QString()> read;
    std::function<void(const QString&)> apply;
  };
  std::vector<Item> items_;
};

}  // namespace velmor
