/*
 * Holds one section's named text values in a map and moves them to and from an ini file through
 * readString and writeString; an IniFileObject passes its file name to each linked storage, in the
 * order they were linked.
 */
#include "propertystorage.h"

#include <utility>

#include "inifile.h"

namespace velmor::ini {

PropertyStorage::PropertyStorage(QString section, QStringList valueNames, int version)
    : section_(std::move(section)), names_(std::move(valueNames)), version_(version) {
  // Each name gets an empty entry here, so save() finds every name with at() and load() always has
  // a held value to fall back on.
  for (const QString& name : names_) values_[name];
}

QString PropertyStorage::value(const QString& name) const {
  const auto it = values_.find(name);
  return it == values_.end() ? QString() : it->second;
}

void PropertyStorage::setValue(const QString& name, const QString& value) {
  values_[name] = value;
}

void PropertyStorage::load(const QString& file) {
  for (const QString& name : names_) values_[name] = readString(file, section_, name, values_[name]);
}

void PropertyStorage::save(const QString& file) const {
  for (const QString& name : names_) writeString(file, section_, name, values_.at(name));
  writeInteger(file, section_, QStringLiteral("Version"), version_);
}

void IniFileObject::loadAll() {
  for (PropertyStorage* s : storages_) s->load(file_);
}

void IniFileObject::saveAll() {
  for (PropertyStorage* s : storages_) s->save(file_);
}

}  // namespace velmor::ini
