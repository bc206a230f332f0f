#pragma once
// The folder browse dialog. It opens at the last folder confirmed with OK in this run
// while that folder still exists, otherwise at the desktop (or the home folder when
// there is no desktop folder), and reports the chosen
// folder without a trailing separator except on the root.
//
// Tests answer it without a screen: in scripted mode it is not shown; each execute()
// records where it would have opened and takes the next queued answer (a folder, or
// nothing for Cancel; Cancel when none is queued).
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace velmor::netset {

class FolderDialog {
 public:
  // Shows the dialog modally. The chosen folder, or nothing when it was cancelled.
  std::optional<QString> execute(QWidget* parent);
  // Where the next execute() opens.
  QString startFolder() const;

  // --- scripted mode, for tests ---
  static void setScripted(bool on);
  static void queueAnswer(std::optional<QString> folder);
  static QStringList openedAt();
  static void clearScript();

 private:
  QString lastConfirmed_;
};

}  // namespace velmor::netset
