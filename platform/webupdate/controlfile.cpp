/*
 * Parses the ini-style update-control text into AnnouncedFile entries and throws ControlFileError,
 * with a line number, at the first problem. parseControlFile first bounds the size and rejects NUL
 * bytes. readSections then splits the text into named sections of lower-cased keys. The [update]
 * section must carry the settings' mark, and readFile validates every other section as one file.
 * signedStatement and utcMinuteText build the exact bytes the maker signs for each file.
 */
#include "webupdate/controlfile.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>

namespace velmor::webupdate {
namespace {

const QString kUpdateSection = QStringLiteral("update");

struct Section {
  QString name;
  // This is the line of the section header; errors about missing or bad values in the section cite
  // it.
  int line = 0;
  QMap<QString, QString> values;  // keys in lower case
};

// Every parse error leaves through here, so one malformed line aborts the whole parse and no
// partial list is returned.
[[noreturn]] void fail(int line, const QString& why) {
  throw ControlFileError(QStringLiteral("line %1: %2").arg(line).arg(why).toStdString());
}

std::vector<Section> readSections(const QByteArray& text) {
  std::vector<Section> sections;
  // Splitting on '\n' alone leaves a '\r' at the end of CRLF lines; trimmed() removes it along
  // with other surrounding whitespace.
  const QList<QByteArray> lines = text.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    const int lineNo = i + 1;
    const QString line = QString::fromUtf8(lines[i]).trimmed();
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      // The size check rejects "[]". The name inside is trimmed, so "[ a ]" names section a.
      if (!line.endsWith(']') || line.size() < 3) fail(lineNo, "a section name must be \"[name]\"");
      const QString name = line.mid(1, line.size() - 2).trimmed();
      // Section names are compared without regard to case, so [Update] and [update] clash.
      for (const Section& s : sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
          fail(lineNo, QStringLiteral("section [%1] appears twice").arg(name));
      sections.push_back({name, lineNo, {}});
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    // eq <= 0 catches both a line without '=' (-1) and a line starting with '=' (an empty key).
    if (eq <= 0) fail(lineNo, "expected \"key=value\"");
    if (sections.empty()) fail(lineNo, "a value before the first section");
    const QString key = line.left(eq).trimmed().toLower();
    if (sections.back().values.contains(key))
      fail(lineNo, QStringLiteral("\"%1\" appears twice in its section").arg(key));
    // Only the first '=' splits the line, so a value may itself contain '=', as base64 padding
    // does.
    sections.back().values.insert(key, line.mid(eq + 1).trimmed());
  }
  return sections;
}

QString required(const Section& s, const char* key) {
  const QString value = s.values.value(QString::fromLatin1(key));
  // An empty value counts as missing, so "url=" fails just like an absent key.
  if (value.isEmpty())
    fail(s.line, QStringLiteral("[%1] has no \"%2\"").arg(s.name, QString::fromLatin1(key)));
  return value;
}

AnnouncedFile readFile(const Section& s, const QUrl& base, const UpdateSettings& settings) {
  AnnouncedFile file;
  if (!isPlainFileName(s.name))
    fail(s.line, QStringLiteral("\"%1\" is not a plain file name").arg(s.name));
  file.name = s.name;

  // A relative url is resolved against the address the control file was fetched from. An absolute
  // one is taken as it stands, then checked for scheme and host.
  file.url = base.resolved(QUrl(required(s, "url")));
  const QString scheme = file.url.scheme().toLower();
  if (!file.url.isValid() || (scheme != "http" && scheme != "https") || file.url.host().isEmpty())
    fail(s.line, QStringLiteral("[%1] has an address that is not http or https").arg(s.name));

  const QDate date = QDate::fromString(required(s, "date"), qtDateFormat(settings));
  const QTime time = QTime::fromString(required(s, "time"), qtTimeFormat(settings));
  if (!date.isValid())
    fail(s.line, QStringLiteral("[%1] has a date not in the form %2").arg(s.name, settings.dateFormat));
  if (!time.isValid())
    fail(s.line, QStringLiteral("[%1] has a time not in the form %2").arg(s.name, settings.timeFormat));
  // Seconds are dropped, so published matches the to-the-minute text that signedStatement writes.
  file.published = QDateTime(date, QTime(time.hour(), time.minute()), Qt::UTC);

  bool ok = false;
  file.size = required(s, "size").toLongLong(&ok);
  // toLongLong fails on empty or non-numeric text and on values beyond qint64. Negative sizes are
  // rejected as well.
  if (!ok || file.size < 0) fail(s.line, QStringLiteral("[%1] has a size that is not a number").arg(s.name));

  const QByteArray digest = required(s, "sha256").toLatin1();
  static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
  if (!hex.match(QString::fromLatin1(digest)).hasMatch())
    fail(s.line, QStringLiteral("[%1] has no valid SHA-256 digest").arg(s.name));
  // The pattern admits exactly 64 hex digits, so fromHex yields 32 bytes.
  file.sha256 = QByteArray::fromHex(digest);

  const auto decoded = QByteArray::fromBase64Encoding(required(s, "ed25519").toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  // Strict base64 decoding must give exactly 64 bytes, the Ed25519 signature size.
  if (!decoded || decoded.decoded.size() != 64)
    fail(s.line, QStringLiteral("[%1] has no valid Ed25519 signature").arg(s.name));
  file.signature = decoded.decoded;
  file.description = s.values.value("description");
  return file;
}

}  // namespace

QByteArray signedStatement(const AnnouncedFile& file) {
  // Field order and the final newline are part of the signed bytes. The digest is rewritten by
  // toHex in lower case, whatever case the control file used.
  return "velmor-update-1\nname=" + file.name.toUtf8() + "\npublished=" + utcMinuteText(file.published) +
         "\nsize=" + QByteArray::number(file.size) + "\nsha256=" + file.sha256.toHex() + "\n";
}

QByteArray utcMinuteText(const QDateTime& time) {
  // toUTC() makes a local-time value render as UTC. Seconds are never written.
  return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm")).toLatin1() + 'Z';
}

bool isPlainFileName(const QString& name) {
  // The first character cannot be '.', which rules out ".." and hidden names. No '/' or '\' can
  // appear anywhere.
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
  return plain.match(name).hasMatch();
}

std::vector<AnnouncedFile> parseControlFile(const QByteArray& text, const QUrl& base,
                                            const UpdateSettings& settings) {
  if (text.size() > kMaxControlFileSize) fail(1, "the file is too long for update information");
  if (text.contains('\0')) fail(1, "the file is not text");
  const std::vector<Section> sections = readSections(text);
  const auto header = std::find_if(sections.begin(), sections.end(), [](const Section& s) {
    return s.name.compare(kUpdateSection, Qt::CaseInsensitive) == 0;
  });
  if (header == sections.end()) fail(1, "there is no [update] section");
  // The mark is compared exactly, letter case included.
  if (header->values.value("signature") != settings.signature)
    fail(header->line, QStringLiteral("[update] does not carry the signature \"%1\"").arg(settings.signature));

  std::vector<AnnouncedFile> files;
  for (const Section& s : sections)
    if (&s != &*header) files.push_back(readFile(s, base, settings));
  return files;
}

}  // namespace velmor::webupdate
