#pragma once
// The update log: one line per event, appended to the log file, each starting with the
// date and time in the settings' formats.
#include <QString>

#include "webupdate/updatesettings.h"

namespace velmor::webupdate {

class UpdateLog {
 public:
  // `path` is the log file; `settings` give the date and time formats.
  UpdateLog(QString path, const UpdateSettings& settings);
  // Appends one line. Returns false when the file cannot be written.
  bool write(const QString& text) const;
  QString path() const { return path_; }

 private:
  QString path_;
  QString stampFormat_;
};

}  // namespace velmor::webupdate
