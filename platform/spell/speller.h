#pragma once
// The spell checker's dictionaries and words (hunspell). A dictionary is a pair of
// files, name.aff and name.dic, in one of the dictionary folders.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class Hunspell;

namespace velmor::spell {

struct Dictionary {
  QString name;  // "en_US"
  QString affixFile;
  QString wordFile;
  bool operator==(const Dictionary&) const = default;
};

// The folders searched for dictionaries: those in the environment value DICPATH (a
// colon-separated list), then the system's hunspell and myspell folders.
QStringList dictionaryFolders();

// The dictionaries found in `folders`, sorted by name; a name found twice keeps the
// first folder's.
std::vector<Dictionary> availableDictionaries(const QStringList& folders = dictionaryFolders());

class Speller {
 public:
  Speller();
  ~Speller();
  Speller(const Speller&) = delete;
  Speller& operator=(const Speller&) = delete;

  // Loads `dictionary`; false (and the dictionary before kept) when its files cannot be
  // read.
  bool load(const Dictionary& dictionary);
  // Loads the dictionary of the user's language, else "en_US", else the first one
  // found. False when there is none.
  bool loadDefault(const std::vector<Dictionary>& available = availableDictionaries());

  bool isLoaded() const { return bool(hunspell_); }
  const Dictionary& dictionary() const { return dictionary_; }

  // True for a word of the dictionary (or when no dictionary is loaded).
  bool isCorrect(const QString& word) const;
  // Replacements for `word`, best first.
  QStringList suggestions(const QString& word) const;

 private:
  std::string encode(const QString& text) const;
  QString decode(const std::string& text) const;

  std::unique_ptr<Hunspell> hunspell_;
  Dictionary dictionary_;
  bool latin1_ = false;  // the dictionary's words are ISO 8859-1 rather than UTF-8
};

}  // namespace velmor::spell
