#pragma once
// The settings of the update component. Relative paths (the log, the temporary folder,
// the installed files) are taken from the current folder when an update run starts.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QUrl>

namespace velmor::webupdate {

struct UpdateSettings {
  // Where the update-control file lies (http or https).
  QUrl controlFileUrl;
  // The User-Agent of every request.
  QString agent = QStringLiteral("TWebUpdate");
  QString logFileName = QStringLiteral("WUPDATE.LOG");
  // The version (announced date) of each file the update installed.
  QString versionsFileName = QStringLiteral("WUPDATE.VER");
  // Downloads are written here first and moved into place once verified.
  QString tempDirectory = QStringLiteral(".");
  // The mark that the control file's [update] section must carry.
  QString signature = QStringLiteral("WebUpdate");
  // Formats of the dates and times in the control file and the log: d, m, yyyy and
  // h, n (minutes); "/" and ":" stand for the separators.
  QString dateFormat = QStringLiteral("dd/mm/yyyy");
  QChar dateSeparator = QLatin1Char('/');
  QString timeFormat = QStringLiteral("hh:nn");
  QChar timeSeparator = QLatin1Char(':');
  // The maker's Ed25519 public key (32 bytes). Without it nothing is installed.
  QByteArray makerPublicKey;
  // A transfer that stalls this long is given up (0: never).
  int transferTimeoutMs = 30000;
};

// The Qt date and time formats of the settings' formats ("dd/mm/yyyy" -> "dd/MM/yyyy").
QString qtDateFormat(const UpdateSettings& settings);
QString qtTimeFormat(const UpdateSettings& settings);

}  // namespace velmor::webupdate
