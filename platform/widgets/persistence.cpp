/*
 * Keeps a list of named string items in QSettings. save(), called from the destructor, stores what
 * each read callback returns. load() hands each stored value to its apply callback, and
 * loadWhenRunning() posts that load to the event loop.
 */
#include "persistence.h"

#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include "core/guard.h"

namespace velmor {

PersistentValues::PersistentValues(QObject* owner) : QObject(owner) {}

// Saving happens in the destructor, so each item's read callback must still work at this point.
PersistentValues::~PersistentValues() { save(); }

void PersistentValues::addItem(const QString& name, std::function<QString()> read,
                               std::function<void(const QString&)> apply) {
  items_.push_back({name, std::move(read), std::move(apply)});
}

void PersistentValues::addWindowPosition(QWidget* window, const QString& topName,
                                         const QString& leftName) {
  // A QPointer, so the callbacks never touch a destroyed window: reading then gives a null
  // QString, which save() skips.
  QPointer<QWidget> w = window;
  addItem(
      topName, [w] { return w ? QString::number(w->y()) : QString(); },
      [w](const QString& v) {
        bool ok = false;
        const int top = v.toInt(&ok);
        // Moves only vertically and keeps the current left edge. A stored text that is not a
        // number is ignored.
        if (w && ok) w->move(w->x(), top);
      });
  addItem(
      leftName, [w] { return w ? QString::number(w->x()) : QString(); },
      [w](const QString& v) {
        bool ok = false;
        const int left = v.toInt(&ok);
        if (w && ok) w->move(left, w->y());
      });
}

void PersistentValues::loadWhenRunning() {
  // The zero-delay shot is bound to this object, so it runs only if the object still exists when
  // the loop takes it up.
  QTimer::singleShot(0, this, [this] { runGuarded([this] { load(); }); });
}

void PersistentValues::load() {
  QSettings settings(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication));
  for (const Item& item : items_) {
    if (settings.contains(item.name)) item.apply(settings.value(item.name).toString());
  }
}

void PersistentValues::save() {
  QSettings settings(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication));
  for (const Item& item : items_) {
    const QString value = item.read();
    // A null string means there is nothing to store. An empty but non-null string is still
    // written.
    if (!value.isNull()) settings.setValue(item.name, value);
  }
}

}  // namespace velmor
