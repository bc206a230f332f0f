#pragma once
// A window's stored values in one section of an ini file, and the ini-file object
// that loads and saves every storage linked to it.
//
// A storage holds named text values. Loading reads each one with the value held as the
// default, so a missing file or key keeps what is held. Saving writes each value in
// the order they were named, then the integer key "Version" with the storage's version
// number. The version guards stored component properties, which these storages do not
// have, so it is written but changes nothing when read.
#include <QString>
#include <QStringList>
#include <map>
#include <utility>
#include <vector>

namespace velmor::ini {

class PropertyStorage {
 public:
  PropertyStorage(QString section, QStringList valueNames, int version = 0);

  QString value(const QString& name) const;
  void setValue(const QString& name, const QString& value);

  void load(const QString& file);
  // Raises velmor::FileWriteError when the file cannot be written.
  void save(const QString& file) const;

 private:
  QString section_;
  QStringList names_;
  int version_;
  std::map<QString, QString> values_;
};

class IniFileObject {
 public:
  explicit IniFileObject(QString file) : file_(std::move(file)) {}

  const QString& fileName() const { return file_; }
  // REQUIRES: `storage` outlives this object.
  void link(PropertyStorage* storage) { storages_.push_back(storage); }

  void loadAll();
  // Stops at the first storage whose save raises.
  void saveAll();

 private:
  QString file_;
  std::vector<PropertyStorage*> storages_;
};

}  // namespace velmor::ini
