/*
 * Runs the folder browse dialog and remembers the last folder confirmed; in scripted mode it
 * replays queued answers instead of showing anything. All scripted state lives in one static
 * Script shared by every FolderDialog, while each dialog keeps its own lastConfirmed_. A cancelled
 * run leaves lastConfirmed_ as it was.
 */
#include "folderdialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <deque>

namespace velmor::netset {
namespace {

struct Script {
  bool on = false;
  std::deque<std::optional<QString>> answers;
  QStringList openedAt;
};

Script& script() {
  static Script s;
  return s;
}

// "/srv/calls/" and "/srv//calls" both become "/srv/calls"; "/" stays "/".
QString withoutTrailingSeparator(const QString& folder) {
  return QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

}  // namespace

QString FolderDialog::startFolder() const {
  if (!lastConfirmed_.isEmpty() && QFileInfo(lastConfirmed_).isDir()) return lastConfirmed_;
  // A desktop without its folder (common on servers) opens at the home folder.
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  return QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

std::optional<QString> FolderDialog::execute(QWidget* parent) {
  std::optional<QString> chosen;
  if (script().on) {
    // The start folder is recorded even when no answer is queued, so a test can check where a
    // Cancel would have opened.
    script().openedAt << startFolder();
    if (!script().answers.empty()) {
      chosen = script().answers.front();
      script().answers.pop_front();
    }
  } else {
    const QString folder =
        QFileDialog::getExistingDirectory(parent, QString(), startFolder(), QFileDialog::ShowDirsOnly);
    // getExistingDirectory returns an empty string on Cancel.
    if (!folder.isEmpty()) chosen = folder;
  }
  if (!chosen) return std::nullopt;
  // A queued answer is cleaned like a chosen one: queueing "/srv/calls/" makes execute return
  // "/srv/calls".
  lastConfirmed_ = withoutTrailingSeparator(*chosen);
  return lastConfirmed_;
}

void FolderDialog::setScripted(bool on) { script().on = on; }
void FolderDialog::queueAnswer(std::optional<QString> folder) {
  script().answers.push_back(std::move(folder));
}
QStringList FolderDialog::openedAt() { return script().openedAt; }
// The scripted flag stays as it was set; only the queue and the record are emptied.
void FolderDialog::clearScript() {
  script().answers.clear();
  script().openedAt.clear();
}

}  // namespace velmor::netset
