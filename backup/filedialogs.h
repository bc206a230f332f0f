#pragma once
// The window's two modal dialogs, the archive save dialog and the folder browser, behind
// one seam so that tests can answer them without a screen: in scripted mode no dialog is
// shown, the request is recorded and the next queued answer is returned (an empty answer
// is a cancelled dialog).
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace velmor::backup {

struct DialogRequest {
  QString caption;
  QString startPath;  // the folder, or folder and file name, the dialog opens at
  QString filter;
};

class FileDialogs {
 public:
  // The chosen file (full path), or empty when cancelled. Never asks before an existing
  // file is chosen.
  static QString saveFileName(QWidget* parent, const QString& caption, const QString& startPath,
                              const QString& filter);
  // The chosen folder, or empty when cancelled.
  static QString existingFolder(QWidget* parent, const QString& startFolder);

  // --- scripted mode, for tests ---
  static void setScripted(bool on);
  static void queueAnswer(const QString& answer);
  static const std::vector<DialogRequest>& requests();
  static void clear();
};

}  // namespace velmor::backup
