#pragma once
// One service for every message box of the programs, so that tests can answer modal
// boxes without a screen: in scripted mode a box is not shown, its text is recorded and
// the next queued answer (or the box's default) is returned.
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

class QWidget;

namespace velmor {

enum class BoxKind { Information, Warning, Error, ErrorBox, Question };

enum class Answer { Ok, Cancel, Yes, No, YesToAll, NoToAll };

struct ShownBox {
  BoxKind kind;
  QString caption;
  QString text;
};

class Messages {
 public:
  // Information box: the text, an information icon, one OK button.
  static void information(QWidget* parent, const QString& text, const QString& caption = {});
  // Warning or error box with one OK button and a fixed text.
  static void warning(QWidget* parent, const QString& text, const QString& caption = {});
  static void error(QWidget* parent, const QString& text, const QString& caption = {});
  // The run-time's default error box: caption = application title, stop icon, OK.
  static void errorBox(const QString& text);
  // A question with the given answers; `preset` has the focus. Returns the answer.
  static Answer ask(QWidget* parent, const QString& caption, const QString& text,
                    const std::vector<Answer>& answers, Answer preset);

  // --- scripted mode, for tests ---
  static void setScripted(bool on);
  static bool scripted();
  static void queueAnswer(Answer a);
  static const std::vector<ShownBox>& shown();
  static QStringList shownTexts();
  static void clearShown();
};

}  // namespace velmor
