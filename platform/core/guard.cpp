/*
 * Runs one handler and turns any exception it raises into the default error box, so none reaches
 * Qt's event loop; the return value tells whether it finished.
 */
#include "guard.h"

#include <QString>
#include <exception>

#include "errors.h"
#include "messages.h"

namespace velmor {

bool runGuarded(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const Error& e) {
    Messages::errorBox(QString::fromStdString(e.text()));
  } catch (const std::exception& e) {
    Messages::errorBox(QString::fromUtf8(e.what()));
  } catch (...) {
    Messages::errorBox(QStringLiteral("Unknown error"));
  }
  return false;
}

}  // namespace velmor
