// Where the connection finds ads.ini, and how it resolves the Database alias.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/errors.h"
#include "dataset/connection.h"

using velmor::data::AdsIniSearch;
using velmor::data::Connection;
using velmor::data::findAdsIni;

namespace {

// A temporary tree of folders, some of which hold an ads.ini.
class AdsIniTree : public testing::Test {
 protected:
  // Creates the named folder under the temporary root, with any parents, and returns its path. The
  // same name always gives the same path, so tests can call it again just to spell a folder into a
  // search string.
  QString folder(const QString& name) {
    const QString path = root.filePath(name);
    QDir().mkpath(path);
    return path;
  }
  // Writes ads.ini into the named folder, creating the folder first. WriteOnly replaces any
  // earlier file there, and the QFile is closed when it goes out of scope, so findAdsIni sees the
  // full text. The default text is a bare [Databases] section with no entries.
  QString iniIn(const QString& name, const QByteArray& text = "[Databases]\n") {
    const QString path = QDir(folder(name)).filePath("ads.ini");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
  // Sets up a search over the fixture folders, with ":" between the two PATH folders. adsiniPath
  // is left unset. The system file is never created, so it can only come back as the fallback.
  AdsIniSearch search() {
    AdsIniSearch s;
    s.programFolder = folder("prog");
    s.searchPath = folder("path1") + ":" + folder("path2");
    s.systemFile = root.filePath("etc/ads.ini");
    return s;
  }
  QTemporaryDir root;
};

// ads.ini files are added in the order path2, path1, prog, and each one must take over from the
// last. This proves the search order is prog, then path1, then path2.
TEST_F(AdsIniTree, WithoutAdsiniPathTheProgramFolderComesBeforeThePath) {
  const QString inPath2 = iniIn("path2");
  AdsIniSearch s = search();
  EXPECT_EQ(findAdsIni(s), inPath2);
  const QString inPath1 = iniIn("path1");
  EXPECT_EQ(findAdsIni(s), inPath1);
  const QString inProgram = iniIn("prog");
  EXPECT_EQ(findAdsIni(s), inProgram);
}

// prog and path1 hold files that must be ignored once adsiniPath is set. listed1 is empty at
// first, so listed2 wins. Both ";" and ":" split the list. A listed folder with no file gives the
// system file, not prog or PATH.
TEST_F(AdsIniTree, AdsiniPathFoldersAreTheOnlyOnesSearched) {
  iniIn("prog");
  iniIn("path1");
  const QString second = iniIn("listed2");
  AdsIniSearch s = search();
  s.adsiniPath = folder("listed1") + ";" + folder("listed2");
  EXPECT_EQ(findAdsIni(s), second);
  const QString first = iniIn("listed1");
  EXPECT_EQ(findAdsIni(s), first);
  s.adsiniPath = folder("listed3") + ":" + folder("listed2");  // the Unix separator too
  EXPECT_EQ(findAdsIni(s), second);
  s.adsiniPath = folder("empty");  // set, but naming a folder without one
  EXPECT_EQ(findAdsIni(s), s.systemFile);
}

// The system path comes back even though no file exists there.
TEST_F(AdsIniTree, NothingFoundGivesTheSystemPlace) {
  AdsIniSearch s = search();
  EXPECT_EQ(findAdsIni(s), s.systemFile);
  EXPECT_EQ(AdsIniSearch().systemFile, "/etc/velmor/ads.ini");
}

// This changes the process environment and unsets the variable again. When the variable is unset,
// adsiniPath is an empty optional, not an empty string.
TEST_F(AdsIniTree, FromEnvironmentReadsAdsiniPath) {
  qputenv("adsini_path", "/some/folder");
  EXPECT_EQ(AdsIniSearch::fromEnvironment().adsiniPath, QString("/some/folder"));
  qunsetenv("adsini_path");
  EXPECT_FALSE(AdsIniSearch::fromEnvironment().adsiniPath.has_value());
  EXPECT_EQ(AdsIniSearch::fromEnvironment().searchPath, qEnvironmentVariable("PATH"));
}

// The table type follows the last ";": a folder's own name may hold one.
TEST_F(AdsIniTree, AliasResolvesToTheDataFolderAndTableType) {
  // The names are a plain one, one with "; " inside, and one with a non-ASCII letter and ";x".
  // Because ";A" is appended, only the last ";" can be the table type separator. Each pass
  // overwrites prog's ads.ini.
  for (const QString name : {QString("data"), QString("Calls; 2026"), QString::fromUtf8("da ta \xC3\xA9;x")}) {
    SCOPED_TRACE(name.toStdString());
    const QString data = folder(name);
    iniIn("prog", "[Databases]\nvelmorcalls=" + data.toUtf8() + ";A\nVersion=0\n");
    Connection connection;
    connection.setAdsIniSearch(search());
    connection.connect();
    EXPECT_TRUE(connection.isConnected());
    EXPECT_EQ(connection.dataFolder(), data);
    EXPECT_EQ(connection.tableType(), "A");
    // adsIniFile reports which ads.ini was used, here the one in prog.
    EXPECT_EQ(connection.adsIniFile(), QDir(root.filePath("prog")).filePath("ads.ini"));
    EXPECT_EQ(connection.tablePath("calls.adt"), QDir(data).filePath("calls.adt"));
  }
}

// Each case must throw TableOpenError naming the alias and its reason, and must leave the
// connection unconnected.
TEST_F(AdsIniTree, AliasThatDoesNotResolveFailsWithItsReason) {
  const QString data = folder("data");
  struct Case {
    const char* name;
    QByteArray ini;  // empty: no ads.ini at all
    const char* reason;
  };
  const Case cases[] = {
      {"no file", "", "not found"},
      {"no key", "[Databases]\nother=" + data.toUtf8() + ";A\n", "no entry"},
      {"empty value", "[Databases]\nvelmorcalls=\n", "no entry"},
      {"no section", "velmorcalls=" + data.toUtf8() + ";A\n", "no entry"},
      {"missing folder", "[Databases]\nvelmorcalls=" + root.filePath("gone").toUtf8() + ";A\n", "does not exist"},
      {"other table type", "[Databases]\nvelmorcalls=" + data.toUtf8() + ";C\n", "table type \"C\""},
      {"no table type", "[Databases]\nvelmorcalls=" + data.toUtf8() + "\n", "table type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the file first keeps each case from seeing the ads.ini left by the one before.
    QFile::remove(QDir(folder("prog")).filePath("ads.ini"));
    if (!c.ini.isEmpty()) iniIn("prog", c.ini);
    Connection connection;
    connection.setAdsIniSearch(search());
    try {
      connection.connect();
      ADD_FAILURE() << "connected";
    } catch (const velmor::TableOpenError& e) {
      EXPECT_NE(e.text().find("Database alias \"velmorcalls\""), std::string::npos) << e.text();
      EXPECT_NE(e.text().find(c.reason), std::string::npos) << e.text();
    }
    EXPECT_FALSE(connection.isConnected());
  }
}

// After the failed connect, tablePath resolves the alias again by itself. Once the alias is
// written, it succeeds without another connect call, so the failure is not cached.
TEST_F(AdsIniTree, EveryConnectAttemptResolvesTheAliasAgain) {
  const QString data = folder("data");
  iniIn("prog", "[Databases]\nVersion=0\n");
  Connection connection;
  connection.setAdsIniSearch(search());
  EXPECT_THROW(connection.connect(), velmor::TableOpenError);
  EXPECT_THROW(connection.tablePath("calls.adt"), velmor::TableOpenError);
  iniIn("prog", "[Databases]\nvelmorcalls=" + data.toUtf8() + ";A\n");
  EXPECT_EQ(connection.tablePath("calls.adt"), QDir(data).filePath("calls.adt"));
}

// Connect succeeds with no ads.ini anywhere, because the connect path is used as the data folder.
TEST_F(AdsIniTree, ConnectPathStandsInForTheAlias) {
  const QString data = folder("data");
  Connection connection;
  connection.setAdsIniSearch(search());  // finds no ads.ini at all
  connection.setConnectPath(data);
  connection.connect();
  EXPECT_EQ(connection.dataFolder(), data);
}

}  // namespace
