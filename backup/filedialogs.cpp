/*
 * Sends both dialog calls through one process-wide State, which is created on first use. Every
 * call is added to the request log. When scripted mode is on, the next queued answer is returned
 * and no QFileDialog is shown. Tests turn scripted mode on, queue answers, drive the window and
 * then read requests(). clear() empties the queue and the log but leaves the mode as it was set.
 */
#include "filedialogs.h"

#include <QFileDialog>
#include <deque>

namespace velmor::backup {
namespace {

struct State {
  bool scripted = false;
  std::deque<QString> answers;
  std::vector<DialogRequest> requests;
};

State& state() {
  static State s;
  return s;
}

// Records the request; in scripted mode also gives the answer.
bool scriptedAnswer(const DialogRequest& request, QString& answer) {
  state().requests.push_back(request);
  if (!state().scripted) return false;
  if (!state().answers.empty()) {
    answer = state().answers.front();
    state().answers.pop_front();
  }
  // In scripted mode an empty queue still returns true with the answer left empty, so the caller
  // sees a cancelled dialog.
  return true;
}

}  // namespace

QString FileDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& startPath,
                                  const QString& filter) {
  QString answer;
  if (scriptedAnswer({caption, startPath, filter}, answer)) return answer;
  return QFileDialog::getSaveFileName(parent, caption, startPath, filter, nullptr,
                                      QFileDialog::DontConfirmOverwrite);
}

QString FileDialogs::existingFolder(QWidget* parent, const QString& startFolder) {
  QString answer;
  if (scriptedAnswer({QString(), startFolder, QString()}, answer)) return answer;
  return QFileDialog::getExistingDirectory(parent, QString(), startFolder, QFileDialog::ShowDirsOnly);
}

void FileDialogs::setScripted(bool on) { state().scripted = on; }
void FileDialogs::queueAnswer(const QString& answer) { state().answers.push_back(answer); }
const std::vector<DialogRequest>& FileDialogs::requests() { return state().requests; }

void FileDialogs::clear() {
  state().answers.clear();
  state().requests.clear();
}

}  // namespace velmor::backup
