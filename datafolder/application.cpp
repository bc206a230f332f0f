#include "application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>

namespace velmor::netset {
namespace {
QString& helpFileSetting() {
  static QString file;
  return file;
}
}  // namespace

void initialiseApplication() {
  // The window is laid out for 8-point Tahoma, which Linux desktops rarely have; this
  // face has nearly its widths, so the instruction text fits its two lines.
  QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"));
  QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  helpFileSetting() = QString::fromLatin1(kHelpFile);
}

QString applicationHelpFile() { return helpFileSetting(); }

QString adsIniBesideProgram() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ads.ini"));
}

}  // namespace velmor::netset
