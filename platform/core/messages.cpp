/*
 * Every box shares one function-local State: each box first records its kind, caption and text,
 * then either shows a modal QMessageBox or, in scripted mode, takes the next queued answer
 * instead. Tests switch scripted mode on, queue answers in the order the boxes will come, read
 * shown() or shownTexts(), and reset with clearShown().
 */
#include "messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace velmor {
namespace {

// answers is first-in first-out, so queued answers pair with boxes in the order the boxes are
// raised.
struct State {
  bool scripted = false;
  std::deque<Answer> answers;
  std::vector<ShownBox> shown;
};

State& state() {
  static State s;
  return s;
}

QString defaultCaption(const QString& caption) {
  return caption.isEmpty() ? QApplication::applicationName() : caption;
}

QString buttonText(Answer a) {
  switch (a) {
    case Answer::Ok: return QStringLiteral("OK");
    case Answer::Cancel: return QStringLiteral("Cancel");
    case Answer::Yes: return QStringLiteral("&Yes");
    case Answer::No: return QStringLiteral("&No");
    case Answer::YesToAll: return QStringLiteral("Yes to &All");
    case Answer::NoToAll: return QStringLiteral("N&o to All");
  }
  return {};
}

// With an empty queue the fallback is returned: OK for one-button boxes, the preset for questions.
Answer takeAnswer(Answer fallback) {
  auto& s = state();
  if (s.answers.empty()) return fallback;
  Answer a = s.answers.front();
  s.answers.pop_front();
  return a;
}

void record(BoxKind kind, const QString& caption, const QString& text) {
  state().shown.push_back({kind, caption, text});
}

void showOk(QWidget* parent, QMessageBox::Icon icon, BoxKind kind, const QString& caption,
            const QString& text) {
  const QString cap = defaultCaption(caption);
  record(kind, cap, text);
  if (state().scripted) {
    // An OK box still uses up one queued answer, so a Yes queued for a later question is consumed
    // by any OK box raised before it.
    takeAnswer(Answer::Ok);
    return;
  }
  QMessageBox box(icon, cap, text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);  // the texts quote what users typed: no markup
  box.exec();
}

}  // namespace

void Messages::information(QWidget* parent, const QString& text, const QString& caption) {
  showOk(parent, QMessageBox::Information, BoxKind::Information, caption, text);
}

void Messages::warning(QWidget* parent, const QString& text, const QString& caption) {
  showOk(parent, QMessageBox::Warning, BoxKind::Warning, caption, text);
}

void Messages::error(QWidget* parent, const QString& text, const QString& caption) {
  showOk(parent, QMessageBox::Critical, BoxKind::Error, caption, text);
}

// Parents the box on whatever window is active at that moment; the caption is the application name
// even when that is empty.
void Messages::errorBox(const QString& text) {
  showOk(QApplication::activeWindow(), QMessageBox::Critical, BoxKind::ErrorBox,
         QApplication::applicationName(), text);
}

Answer Messages::ask(QWidget* parent, const QString& caption, const QString& text,
                     const std::vector<Answer>& answers, Answer preset) {
  const QString cap = defaultCaption(caption);
  record(BoxKind::Question, cap, text);
  if (state().scripted) return takeAnswer(preset);

  QMessageBox box(QMessageBox::Question, cap, text, QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  std::vector<std::pair<QAbstractButton*, Answer>> buttons;
  for (Answer a : answers) {
    QPushButton* b = box.addButton(buttonText(a), QMessageBox::ActionRole);
    buttons.emplace_back(b, a);
    if (a == preset) box.setDefaultButton(b);
    // Escape closes the box with Cancel only when Cancel is among the offered answers.
    if (a == Answer::Cancel) box.setEscapeButton(b);
  }
  box.exec();
  for (auto& [button, a] : buttons)
    if (box.clickedButton() == button) return a;
  // No offered button matched what was clicked: the result is Cancel even if Cancel was not
  // offered.
  return Answer::Cancel;
}

void Messages::setScripted(bool on) { state().scripted = on; }
bool Messages::scripted() { return state().scripted; }
void Messages::queueAnswer(Answer a) { state().answers.push_back(a); }
const std::vector<ShownBox>& Messages::shown() { return state().shown; }

QStringList Messages::shownTexts() {
  QStringList texts;
  for (const auto& b : state().shown) texts << b.text;
  return texts;
}

// Also drops answers that were never used, so one test's leftovers cannot answer the next test's
// boxes.
void Messages::clearShown() {
  state().shown.clear();
  state().answers.clear();
}

}  // namespace velmor
