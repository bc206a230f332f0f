/*
 * Keeps named setups as groups of an ini file under `kind`, each name percent-encoded so that any
 * character, '/' included, stays one group name. Every method opens the file anew through its own
 * QSettings, so no state lives between calls. save and remove sync and throw FileWriteError when
 * the file cannot be written; names and load only read.
 */
#include "exchange/setups.h"

#include <QSettings>
#include <QUrl>

#include "core/errors.h"

namespace velmor::exchange {

namespace {

// Names may hold any character; the ini groups hold them percent-encoded.
QString groupOf(const QString& kind, const QString& name) {
  return kind + "/" + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

void checkWritten(QSettings& settings) {
  settings.sync();
  if (settings.status() != QSettings::NoError)
    throw FileWriteError(QStringLiteral("Cannot write %1").arg(settings.fileName()).toStdString());
}

}  // namespace

Setups::Setups(QString file, QString kind) : file_(std::move(file)), kind_(std::move(kind)) {}

QStringList Setups::names() const {
  QSettings settings(file_, QSettings::IniFormat);
  settings.beginGroup(kind_);
  QStringList names;
  for (const QString& g : settings.childGroups()) names << QUrl::fromPercentEncoding(g.toLatin1());
  names.sort(Qt::CaseInsensitive);
  return names;
}

void Setups::save(const QString& name, const QVariantMap& values) {
  QSettings settings(file_, QSettings::IniFormat);
  // Removing the group first drops keys the new values no longer hold, so the setup is replaced,
  // not merged with the old one.
  settings.remove(groupOf(kind_, name));
  settings.beginGroup(groupOf(kind_, name));
  for (auto it = values.begin(); it != values.end(); ++it) settings.setValue(it.key(), it.value());
  settings.endGroup();
  checkWritten(settings);
}

QVariantMap Setups::load(const QString& name) const {
  QSettings settings(file_, QSettings::IniFormat);
  settings.beginGroup(groupOf(kind_, name));
  QVariantMap values;
  for (const QString& key : settings.childKeys()) values.insert(key, settings.value(key));
  return values;
}

void Setups::remove(const QString& name) {
  QSettings settings(file_, QSettings::IniFormat);
  settings.remove(groupOf(kind_, name));
  checkWritten(settings);
}

}  // namespace velmor::exchange
