#pragma once
// Named setups of a wizard: its chosen settings kept under a name in an ini
// file, to be loaded again, replaced or deleted.
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace velmor::exchange {

class Setups {
 public:
  // `file` is the ini file; `kind` keeps the import and export setups apart.
  Setups(QString file, QString kind);

  QStringList names() const;
  void save(const QString& name, const QVariantMap& settings);  // replaces one of that name
  QVariantMap load(const QString& name) const;                  // empty when unknown
  void remove(const QString& name);

 private:
  QString file_;
  QString kind_;
};

}  // namespace velmor::exchange
