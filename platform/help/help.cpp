#include "help/help.h"

#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include "core/besidemodal.h"
#include "core/messages.h"
#include "help/helpwindow.h"

namespace velmor::help {
namespace {

// The open help window of each file, by its absolute path.
QHash<QString, QPointer<HelpWindow>>& openWindows() {
  static QHash<QString, QPointer<HelpWindow>> windows;
  return windows;
}

void bringToFront(HelpWindow* window) {
  window->show();
  if (window->isMinimized()) window->showNormal();
  window->raise();
  window->activateWindow();
}

}  // namespace

QString resolveHelpFile(const QString& helpFile, bool routeToHtmlHelp) {
  QString path = QFileInfo(helpFile).absoluteFilePath();
  if (routeToHtmlHelp && path.endsWith(QLatin1String(".hlp"), Qt::CaseInsensitive))
    path = path.left(path.size() - 4) + QStringLiteral(".chm");
  return path;
}

HelpWindow* showContents(QWidget* parent, const QString& helpFile, bool routeToHtmlHelp) {
  const QString path = resolveHelpFile(helpFile, routeToHtmlHelp);
  QPointer<HelpWindow>& window = openWindows()[path];
  if (!window) {
    if (!QFileInfo(path).isFile()) {
      // Named as the program gave it: a fixed name such as "C:\x\y.hlp" is no path
      // here, and the folder it would be taken relative to means nothing to the user.
      const QString named = QFileInfo(helpFile).isAbsolute() ? path : helpFile;
      Messages::error(parent, QString::fromUtf8(kMissingFileText).arg(named),
                      QString::fromUtf8(kMessageCaption));
      return nullptr;
    }
    auto file = ChmFile::open(path);
    if (!file) {
      Messages::error(parent, QString::fromUtf8(kUnreadableFileText).arg(path),
                      QString::fromUtf8(kMessageCaption));
      return nullptr;
    }
    // No parent: the window outlives the dialog that asked for it.
    window = new HelpWindow(std::move(*file));
  }
  window->showContentsPage();
  // Asked for from a modal dialog, the window takes input beside it.
  tieToModalDialog(window, parent);
  bringToFront(window);
  return window;
}

}  // namespace velmor::help
