/*
 * Finds hunspell dictionaries on disk and wraps one loaded Hunspell instance.
 * availableDictionaries pairs each readable .aff file with a readable .dic file of the same base
 * name. load checks both files, builds the Hunspell object, and notes whether the dictionary uses
 * ISO 8859-1. encode and decode use that note to turn words into the bytes hunspell works in and
 * back, and isCorrect and suggestions both go through them.
 */
#include "spell/speller.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <hunspell.hxx>

namespace velmor::spell {

QStringList dictionaryFolders() {
  // Empty entries from leading, trailing or doubled colons are dropped; the DICPATH folders come
  // first, so they win for a name found twice.
  QStringList folders = qEnvironmentVariable("DICPATH").split(':', Qt::SkipEmptyParts);
  folders << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/share/myspell")
          << QStringLiteral("/usr/share/myspell/dicts");
  return folders;
}

std::vector<Dictionary> availableDictionaries(const QStringList& folders) {
  std::vector<Dictionary> found;
  QSet<QString> names;
  for (const QString& folder : folders) {
    const QDir dir(folder);
    for (const QFileInfo& aff : dir.entryInfoList({QStringLiteral("*.aff")}, QDir::Files | QDir::Readable)) {
      // completeBaseName drops only the last suffix, so "en_US.aff" gives "en_US".
      const QString name = aff.completeBaseName();
      const QFileInfo dic(dir.filePath(name + QStringLiteral(".dic")));
      // The names set keeps the first folder's dictionary when a later folder has the same name.
      if (!dic.isFile() || !dic.isReadable() || names.contains(name)) continue;
      names.insert(name);
      found.push_back({name, aff.absoluteFilePath(), dic.absoluteFilePath()});
    }
  }
  // Sorting by name after collecting makes the order independent of folder order; QString order
  // compares UTF-16 code units, so upper case sorts before lower.
  std::sort(found.begin(), found.end(),
            [](const Dictionary& a, const Dictionary& b) { return a.name < b.name; });
  return found;
}

Speller::Speller() = default;
Speller::~Speller() = default;

bool Speller::load(const Dictionary& dictionary) {
  // hunspell itself accepts missing files and then knows no word at all.
  const QFileInfo aff(dictionary.affixFile), dic(dictionary.wordFile);
  // Checking the files before anything changes keeps the old dictionary in place when they cannot
  // be read.
  if (!aff.isFile() || !aff.isReadable() || !dic.isFile() || !dic.isReadable()) return false;
  auto loaded = std::make_unique<Hunspell>(QFile::encodeName(dictionary.affixFile).constData(),
                                           QFile::encodeName(dictionary.wordFile).constData());
  const QString encoding = QString::fromStdString(loaded->get_dict_encoding()).toUpper();
  // Only these two spellings select Latin-1; any other encoding is treated as UTF-8.
  latin1_ = encoding == QLatin1String("ISO8859-1") || encoding == QLatin1String("ISO-8859-1");
  // The previous Hunspell instance is destroyed only here, after the new one is built.
  hunspell_ = std::move(loaded);
  dictionary_ = dictionary;
  return true;
}

bool Speller::loadDefault(const std::vector<Dictionary>& available) {
  // Tries the system locale name, such as "de_DE", then "en_US"; a candidate whose files fail to
  // load falls through to the next.
  for (const QString& name : {QLocale::system().name(), QStringLiteral("en_US")})
    for (const Dictionary& d : available)
      if (d.name == name && load(d)) return true;
  // If neither preferred name loads, the first dictionary in list order that loads is taken.
  for (const Dictionary& d : available)
    if (load(d)) return true;
  return false;
}

std::string Speller::encode(const QString& text) const {
  return latin1_ ? text.toLatin1().toStdString() : text.toUtf8().toStdString();
}

QString Speller::decode(const std::string& text) const {
  return latin1_ ? QString::fromLatin1(text.data(), qsizetype(text.size()))
                 : QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool Speller::isCorrect(const QString& word) const {
  // With no dictionary every word passes, which is why checkSpelling tests isLoaded first.
  return !hunspell_ || hunspell_->spell(encode(word));
}

QStringList Speller::suggestions(const QString& word) const {
  QStringList list;
  if (!hunspell_) return list;
  // Each suggestion is decoded with the same encoding its word was encoded in.
  for (const std::string& s : hunspell_->suggest(encode(word))) list << decode(s);
  return list;
}

}  // namespace velmor::spell
