/*
 * Appends one line per call to the update log, each stamped with the current local time in the
 * settings' date and time formats, joined by a space.
 */
#include "webupdate/updatelog.h"

#include <QDateTime>
#include <QFile>

namespace velmor::webupdate {

UpdateLog::UpdateLog(QString path, const UpdateSettings& settings)
    : path_(std::move(path)), stampFormat_(qtDateFormat(settings) + ' ' + qtTimeFormat(settings)) {}

bool UpdateLog::write(const QString& text) const {
  QFile file(path_);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return false;
  const QString line = QDateTime::currentDateTime().toString(stampFormat_) + ' ' + text + '\n';
  return file.write(line.toUtf8()) >= 0;
}

}  // namespace velmor::webupdate
