#pragma once
// Every event handler runs inside runGuarded(): an error that escapes the handler is
// shown in the default error box and the rest of the handler does not run, as the
// run-time of the original platform did. No exception ever crosses Qt's event loop.
#include <QObject>
#include <functional>
#include <utility>

namespace velmor {

// Runs `handler`; returns true when it ran to its end, false when it raised.
bool runGuarded(const std::function<void()>& handler);

// connect() with the slot wrapped in runGuarded(). Use it wherever a handler is bound.
template <typename Sender, typename Signal, typename Receiver, typename Slot>
QMetaObject::Connection guardedConnect(Sender* sender, Signal signal, Receiver* receiver,
                                       Slot slot) {
  return QObject::connect(sender, signal, receiver, [receiver, slot](auto&&... args) {
    runGuarded([&] { std::invoke(slot, receiver, std::forward<decltype(args)>(args)...); });
  });
}

}  // namespace velmor
