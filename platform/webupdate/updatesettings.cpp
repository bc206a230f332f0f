/*
 * Turns the settings' date and time formats into Qt format strings: m becomes M, n becomes m, and
 * each separator mark becomes the configured separator quoted as a literal.
 */
#include "webupdate/updatesettings.h"

namespace velmor::webupdate {

QString qtDateFormat(const UpdateSettings& settings) {
  QString format;
  for (const QChar c : settings.dateFormat) {
    if (c == 'm') format += 'M';
    else if (c == '/') format += QStringLiteral("'") + settings.dateSeparator + "'";
    else format += c;
  }
  return format;
}

QString qtTimeFormat(const UpdateSettings& settings) {
  QString format;
  for (const QChar c : settings.timeFormat) {
    if (c == 'n') format += 'm';
    else if (c == ':') format += QStringLiteral("'") + settings.timeSeparator + "'";
    else format += c;
  }
  return format;
}

}  // namespace velmor::webupdate
