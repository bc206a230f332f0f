#pragma once
// A walk through the words of a text document that the speller does not know, as the
// suggestions dialog presents them. The choices "ignore all" and "change all" belong to
// a checking session and hold for every document checked in it.
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

#include "spell/speller.h"

class QTextDocument;

namespace velmor::spell {

class SpellSession {
 public:
  explicit SpellSession(const Speller& speller) : speller_(speller) {}
  const Speller& speller() const { return speller_; }

  void ignoreAll(const QString& word) { ignored_.insert(word); }
  void changeAll(const QString& word, const QString& replacement) { changes_.insert(word, replacement); }
  bool isIgnored(const QString& word) const { return ignored_.contains(word); }
  std::optional<QString> changeFor(const QString& word) const;

 private:
  const Speller& speller_;
  QSet<QString> ignored_;
  QHash<QString, QString> changes_;
};

struct Misspelling {
  int position = 0;  // in the document
  QString word;
};

class SpellWalk {
 public:
  // Walks `document` from its start. Neither is owned; both must outlive the walk.
  SpellWalk(SpellSession& session, QTextDocument& document);

  // Moves to the next word that the speller does not know and the session does not
  // ignore; words the session changes all are replaced on the way. Nothing at the end.
  std::optional<Misspelling> next();
  // Replaces the current word (the last one next() gave) and goes on after it.
  void replace(const QString& replacement);

 private:
  SpellSession& session_;
  QTextDocument& document_;
  int position_ = 0;  // where the search goes on
  std::optional<Misspelling> current_;
  void replaceAt(int position, int length, const QString& replacement);
};

}  // namespace velmor::spell
