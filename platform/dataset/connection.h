#pragma once
// The database connection: resolves the Database alias through ads.ini to the data
// folder and the table type, and gives table components their files.
//
// Where ads.ini is found (first match wins):
//  1. when the environment value "adsini_path" is set: the folders it lists (separated
//     by ":" or ";"), in that order, and only those;
//  2. otherwise: the program's own folder, then the folders of PATH, in that order;
//  3. when neither finds a file: the fixed system place /etc/velmor/ads.ini.
// The alias is the key of that name in section "Databases"; everything before the last
// ";" of its value is the data folder, the letter after it the table type ("A": the
// engine's tables, the only type there is).
//
// The connection is not connected when created; the first table component that opens
// connects it. While the alias does not resolve (no file, no key, an empty value, a
// folder that does not exist, another table type), every connect attempt raises
// TableOpenError and the next attempt resolves the alias again from ads.ini.
#include <QString>
#include <optional>

namespace velmor::data {

// The places the ads.ini search looks at. fromEnvironment() takes them from the
// running program; tests build their own.
struct AdsIniSearch {
  std::optional<QString> adsiniPath;  // the environment value "adsini_path", when set
  QString programFolder;              // the folder of the program file
  QString searchPath;                 // the environment value PATH
  QString systemFile = QStringLiteral("/etc/velmor/ads.ini");

  static AdsIniSearch fromEnvironment();
};

// The ads.ini file that the search above finds; systemFile when no folder holds one
// (that file need not exist).
QString findAdsIni(const AdsIniSearch& search);

class Connection {
 public:
  explicit Connection(QString aliasName = QStringLiteral("velmorcalls"));
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const QString& aliasName() const { return aliasName_; }
  void setAliasName(const QString& alias);
  // Where ads.ini is looked for; the running program's places unless set (tests).
  void setAdsIniSearch(const AdsIniSearch& search);
  // A data folder given directly instead of through the alias (tests and tools);
  // an empty text returns to the alias. Takes effect at the next connect.
  void setConnectPath(const QString& folder);

  // Resolves the alias and connects. Does nothing when connected. Raises
  // velmor::TableOpenError with a text that names the alias and the reason
  // (for example: Database alias "velmorcalls" not found in /etc/velmor/ads.ini).
  void connect();
  // Forgets the resolved folder; the next connect resolves the alias again. Tables
  // that are open stay open on their files.
  void disconnect();
  bool isConnected() const { return connected_; }

  QString dataFolder() const { return dataFolder_; }  // "" until connected
  QString tableType() const { return tableType_; }    // "A" once connected
  QString adsIniFile() const { return adsIniFile_; }  // the file the last connect read

  // The full path of a table file ("calls.adt") in the data folder; connects first.
  QString tablePath(const QString& tableFile);

  // Rewrites a closed table with the client's change lists (see table::restructure),
  // keeping every row; connects first. Raises velmor::RestructureError when the engine
  // refuses (the table is open anywhere, this program included; missing; damaged; a bad
  // list); its text is the table file, a colon and the reason ("calls.adt: the table
  // is in use and cannot be restructured").
  void restructure(const QString& tableFile, const QString& addList, const QString& deleteList,
                   const QString& changeList);

 private:
  QString aliasName_;
  std::optional<AdsIniSearch> search_;
  QString connectPath_;
  bool connected_ = false;
  QString dataFolder_;
  QString tableType_;
  QString adsIniFile_;
};

}  // namespace velmor::data
