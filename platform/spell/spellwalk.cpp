/*
 * Finds, one at a time, the words of a QTextDocument that the session's speller rejects. next()
 * matches wordPattern() against the document's plain text from a saved position. It skips words
 * with digits, words the session ignores and words the speller accepts. A word with a change-all
 * entry is replaced on the spot and the walk goes on; any other word becomes the current
 * Misspelling, which replace() can then change through replaceAt().
 */
#include "spell/spellwalk.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

namespace velmor::spell {
namespace {

// A word: letters (with their marks), also with digits, and inner apostrophes.
const QRegularExpression& wordPattern() {
  static const QRegularExpression pattern(
      QStringLiteral("[\\p{L}\\p{M}\\p{N}]+(?:['\u2019][\\p{L}\\p{M}\\p{N}]+)*"));
  return pattern;
}

// Numbers, part numbers and the like are not words to check.
bool isCheckable(const QString& word) {
  return std::none_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

}  // namespace

std::optional<QString> SpellSession::changeFor(const QString& word) const {
  const auto it = changes_.constFind(word);
  if (it == changes_.constEnd()) return std::nullopt;
  return *it;
}

SpellWalk::SpellWalk(SpellSession& session, QTextDocument& document)
    : session_(session), document_(document) {}

std::optional<Misspelling> SpellWalk::next() {
  current_.reset();
  while (true) {
    // Read again on every pass, because replaceAt() may have changed the document since the last
    // match.
    const QString text = document_.toPlainText();
    const QRegularExpressionMatch match = wordPattern().match(text, position_);
    if (!match.hasMatch()) return std::nullopt;
    const QString word = match.captured();
    const int at = int(match.capturedStart());
    // Set past the word before any continue, so a skipped or replaced word is not matched again.
    position_ = int(match.capturedEnd());
    if (!isCheckable(word) || session_.isIgnored(word) || session_.speller().isCorrect(word))
      continue;
    if (const auto replacement = session_.changeFor(word)) {
      replaceAt(at, int(word.size()), *replacement);
      continue;
    }
    current_ = Misspelling{at, word};
    return current_;
  }
}

void SpellWalk::replace(const QString& replacement) {
  // Nothing happens when next() gave no word, or when that word was already replaced.
  if (!current_) return;
  replaceAt(current_->position, int(current_->word.size()), replacement);
  current_.reset();
}

void SpellWalk::replaceAt(int position, int length, const QString& replacement) {
  QTextCursor cursor(&document_);
  cursor.setPosition(position);
  cursor.setPosition(position + length, QTextCursor::KeepAnchor);
  cursor.insertText(replacement);
  // The replacement is the user's own text: it is not checked again.
  position_ = position + int(replacement.size());
}

}  // namespace velmor::spell
