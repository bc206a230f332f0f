// Dictionaries and words: finding dictionaries, loading one, checking and suggesting.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "spell/speller.h"

using namespace velmor::spell;

namespace {

Dictionary fixture(const QString& name) {
  const QDir dir(SPELL_FIXTURES);
  return {name, dir.filePath(name + ".aff"), dir.filePath(name + ".dic")};
}

// Writes a short text so the file exists with content. An ASSERT failure here only leaves this
// helper, but it still fails the test.
void touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1\nword\n");
}

// Keeps the dictionaries in the order of the list, so the expected names can be compared position
// by position.
QStringList names(const std::vector<Dictionary>& list) {
  QStringList out;
  for (const Dictionary& d : list) out << d.name;
  return out;
}

}  // namespace

TEST(Dictionaries, OnlyCompletePairsCountAndTheFirstFolderWins) {
  QTemporaryDir first, second;
  // The first folder holds the pairs a and b plus one .aff and one .dic that have no partner; the
  // second folder repeats a and adds c.
  for (const char* f : {"b.aff", "b.dic", "only_aff.aff", "only_dic.dic", "a.aff", "a.dic"})
    touch(QDir(first.path()).filePath(f));
  for (const char* f : {"a.aff", "a.dic", "c.aff", "c.dic"}) touch(QDir(second.path()).filePath(f));

  // A folder that does not exist is passed among the others and must not stop the search. The
  // expected result is a, b, c: the files without a partner are left out, and a comes from the
  // first folder.
  const auto found = availableDictionaries({first.path(), second.path(), "/no/such/folder"});
  EXPECT_EQ(names(found), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(found[0].affixFile, QDir(first.path()).filePath("a.aff"));
  EXPECT_EQ(found[2].wordFile, QDir(second.path()).filePath("c.dic"));
}

TEST(Dictionaries, FoldersOfDicpathComeFirst) {
  // DICPATH is unset before any assertion runs, so a failing check cannot leave it set for later
  // tests.
  qputenv("DICPATH", "/one:/two");
  const QStringList folders = dictionaryFolders();
  qunsetenv("DICPATH");
  ASSERT_GE(folders.size(), 3);
  EXPECT_EQ(folders.mid(0, 2), (QStringList{"/one", "/two"}));
  EXPECT_TRUE(folders.contains("/usr/share/hunspell"));
}

TEST(Speller, ChecksWordsInTheDictionarysOwnEncoding) {
  struct Case {
    const char* dictionary;
    QString word;
    bool correct;
  };
  // "cafe" is rejected while "café" is accepted, which shows that the accented form is the only
  // one in the word list.
  const Case cases[] = {
      {"small", "caller", true},
      {"small", "Caller", true},  // capitalised at the start of a sentence
      {"small", "CALLER", true},
      {"small", "don't", true},
      {"small", QString::fromUtf8("caf\xc3\xa9"), true},
      {"small", "caler", false},
      {"small", "cafe", false},
      {"latin", QString::fromUtf8("caf\xc3\xa9"), true},
      {"latin", QString::fromUtf8("na\xc3\xafve"), true},
      {"latin", "naive", false},
  };
  for (const Case& c : cases) {
    // A fresh Speller for each case, so the previous dictionary cannot affect the result.
    Speller speller;
    ASSERT_TRUE(speller.load(fixture(c.dictionary)));
    EXPECT_EQ(speller.isCorrect(c.word), c.correct) << c.dictionary << " " << c.word.toStdString();
  }
}

TEST(Speller, SuggestsInTheDictionarysEncoding) {
  Speller small;
  ASSERT_TRUE(small.load(fixture("small")));
  EXPECT_TRUE(small.suggestions("caler").contains("caller"));
  Speller latin;
  ASSERT_TRUE(latin.load(fixture("latin")));
  EXPECT_TRUE(latin.suggestions("cafx").contains(QString::fromUtf8("caf\xc3\xa9")));
}

TEST(Speller, AMissingDictionaryIsRefusedAndTheLoadedOneKept) {
  Speller speller;
  EXPECT_FALSE(speller.isLoaded());
  // An unloaded speller accepts every word and offers no suggestions.
  EXPECT_TRUE(speller.isCorrect("anything")) << "no dictionary, no complaints";
  EXPECT_TRUE(speller.suggestions("anything").isEmpty());
  ASSERT_TRUE(speller.load(fixture("small")));
  Dictionary missing = fixture("small");
  // The word file now points at a name that does not exist. The load must fail, keep the small
  // dictionary, and go on rejecting caler.
  missing.wordFile += ".gone";
  EXPECT_FALSE(speller.load(missing));
  EXPECT_EQ(speller.dictionary(), fixture("small"));
  EXPECT_FALSE(speller.isCorrect("caler"));
}

TEST(Speller, DefaultIsTheInstalledEnglishDictionary) {
  const auto installed = availableDictionaries();
  const bool hasEnglish = std::any_of(installed.begin(), installed.end(),
                                      [](const Dictionary& d) { return d.name == "en_US"; });
  // The test is skipped rather than failed on machines without an en_US dictionary.
  if (!hasEnglish) GTEST_SKIP() << "hunspell-en-us is not installed";
  Speller speller;
  ASSERT_TRUE(speller.loadDefault(installed));
  EXPECT_TRUE(speller.isCorrect("telephone"));
  EXPECT_FALSE(speller.isCorrect("telefone"));
  EXPECT_TRUE(speller.suggestions("telefone").contains("telephone"));

  // Without the user's language or en_US, the first one found.
  Speller other;
  EXPECT_TRUE(other.loadDefault({fixture("latin"), fixture("small")}));
  EXPECT_EQ(other.dictionary().name, "latin");
  // An empty list gives nothing to load, so loadDefault returns false.
  EXPECT_FALSE(Speller().loadDefault({}));
}
