#include "inifile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <optional>
#include <unistd.h>
#include <vector>

#include "core/errors.h"

namespace velmor::ini {
namespace {

// Values come back through a buffer of this many characters, its last one the
// terminating zero of the original service.
constexpr int kValueBuffer = 2048;

// One line of the file as it lies on disk: its text and the line ending that followed
// it (empty for a last line without one). Lines we do not change are written back
// byte for byte.
struct Line {
  QByteArray text;
  QByteArray ending;
};

struct Parsed {
  std::vector<Line> lines;
  QByteArray ending = "\n";  // what new lines get: the file's first line ending
};

Parsed splitLines(const QByteArray& bytes) {
  Parsed parsed;
  bool endingSeen = false;
  qsizetype start = 0;
  while (start < bytes.size()) {
    qsizetype nl = bytes.indexOf('\n', start);
    Line line;
    if (nl < 0) {
      line.text = bytes.mid(start);
      start = bytes.size();
    } else {
      line.text = bytes.mid(start, nl - start);
      line.ending = "\n";
      if (line.text.endsWith('\r')) {
        line.text.chop(1);
        line.ending = "\r\n";
      }
      start = nl + 1;
      if (!endingSeen) {
        parsed.ending = line.ending;
        endingSeen = true;
      }
    }
    parsed.lines.push_back(line);
  }
  return parsed;
}

QByteArray joinLines(const std::vector<Line>& lines) {
  QByteArray out;
  for (const Line& l : lines) out += l.text + l.ending;
  return out;
}

// The line's text without a UTF-8 byte order mark (only the first line can hold one).
QByteArray withoutBom(const QByteArray& text) {
  return text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text;
}

std::optional<QString> sectionName(const QByteArray& text) {
  const QByteArray t = withoutBom(text).trimmed();
  if (!t.startsWith('[')) return std::nullopt;
  const qsizetype close = t.lastIndexOf(']');
  if (close < 0) return std::nullopt;
  return QString::fromUtf8(t.mid(1, close - 1)).trimmed();
}

bool isComment(const QByteArray& text) {
  const QByteArray t = withoutBom(text).trimmed();
  return t.startsWith(';');
}

// A key line: the key's name and where its value starts (past the '=' and any blanks).
struct KeyLine {
  QString key;
  qsizetype valueStart;
};

std::optional<KeyLine> keyLine(const QByteArray& text) {
  if (isComment(text) || sectionName(text)) return std::nullopt;
  const qsizetype eq = text.indexOf('=');
  if (eq < 0) return std::nullopt;
  qsizetype valueStart = eq + 1;
  while (valueStart < text.size() && (text[valueStart] == ' ' || text[valueStart] == '\t'))
    ++valueStart;
  return KeyLine{QString::fromUtf8(withoutBom(text.left(eq))).trimmed(), valueStart};
}

bool sameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a section and a key lie among the lines.
struct Location {
  std::optional<size_t> header;   // the section's header line
  std::optional<size_t> key;      // the key's line within that section
  size_t lastContent = 0;         // last non-blank line of the section (valid with header)
};

// The first section of that name is the one both reading and writing use.
Location locate(const std::vector<Line>& lines, const QString& section, const QString& key) {
  Location loc;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto name = sectionName(lines[i].text);
    if (!loc.header) {
      if (name && sameName(*name, section)) {
        loc.header = i;
        loc.lastContent = i;
      }
      continue;
    }
    if (name) break;  // the next section begins
    if (!lines[i].text.trimmed().isEmpty()) loc.lastContent = i;
    const auto kl = keyLine(lines[i].text);
    if (kl && !loc.key && sameName(kl->key, key)) loc.key = i;
  }
  return loc;
}

QString fullPath(const QString& file) { return QFileInfo(file).absoluteFilePath(); }

[[noreturn]] void refuseWrite(const QString& file) {
  throw FileWriteError(("Unable to write to " + fullPath(file)).toStdString());
}

bool holdsLineBreak(const QString& s) {
  return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// A read-only file refuses writes for every user, as the file attribute it stands for
// does, so the permission bits are tested and not only what the process may do.
bool isReadOnly(const QFileInfo& info) {
  return !info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner);
}

// Writes beside the old file and renames over it once on disk, so a crash leaves either
// the old file or the new one. False when the folder takes no new file.
bool replaceWhole(const QString& file, const QByteArray& bytes) {
  QSaveFile out(file);
  out.setDirectWriteFallback(false);
  if (!out.open(QIODevice::WriteOnly)) return false;
  if (out.write(bytes) != bytes.size() || !out.commit()) refuseWrite(file);
  return true;
}

bool writeInPlace(const QString& file, const QByteArray& bytes) {
  QFile out(file);
  if (!out.open(QIODevice::ReadWrite)) return false;
  return out.write(bytes) == bytes.size() && out.resize(bytes.size()) && out.flush() &&
         ::fsync(out.handle()) == 0;
}

}  // namespace

QString readString(const QString& file, const QString& section, const QString& key,
                   const QString& fallback) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return fallback;
  const Parsed parsed = splitLines(f.readAll());
  const Location loc = locate(parsed.lines, section, key);
  if (!loc.key) return fallback;
  const QByteArray& text = parsed.lines[*loc.key].text;
  const qsizetype start = keyLine(text)->valueStart;
  return QString::fromUtf8(text.mid(start)).trimmed().left(kValueBuffer - 1);
}

int readInteger(const QString& file, const QString& section, const QString& key, int fallback) {
  const QString text = readString(file, section, key);
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok ? value : fallback;
}

void writeString(const QString& file, const QString& section, const QString& key,
                 const QString& value) {
  // A line break would end the line early and let the rest read as keys of its own.
  if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value))
    throw FileWriteError(("Unable to write to " + fullPath(file) +
                          ": a section, key or value may not hold a line break")
                             .toStdString());

  const QFileInfo info(file);
  Parsed parsed;
  if (info.exists()) {
    QFile in(file);
    if (isReadOnly(info) || !in.open(QIODevice::ReadOnly)) refuseWrite(file);
    parsed = splitLines(in.readAll());
  }
  std::vector<Line>& lines = parsed.lines;
  const QByteArray keyValue = (key + QLatin1Char('=') + value).toUtf8();
  const Location loc = locate(lines, section, key);

  if (loc.key) {
    Line& line = lines[*loc.key];
    line.text = line.text.left(keyLine(line.text)->valueStart) + value.toUtf8();
  } else {
    std::vector<Line> added;
    size_t at = lines.size();
    if (loc.header) {
      at = loc.lastContent + 1;
    } else {
      // Keep the new section apart from what ends the file.
      if (!lines.empty() && !lines.back().text.trimmed().isEmpty())
        added.push_back({{}, parsed.ending});
      added.push_back({('[' + section + ']').toUtf8(), parsed.ending});
    }
    added.push_back({keyValue, parsed.ending});
    // A last line without an ending gets one before anything follows it.
    if (at > 0 && lines[at - 1].ending.isEmpty()) lines[at - 1].ending = parsed.ending;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
  }

  const QByteArray bytes = joinLines(lines);
  if (!replaceWhole(file, bytes)) {
    // A folder that takes no new file (read-only for this user) but holds a writable
    // file: the file itself is rewritten, as the original service did.
    if (!info.exists() || !writeInPlace(file, bytes)) refuseWrite(file);
  }
}

void writeInteger(const QString& file, const QString& section, const QString& key, int value) {
  writeString(file, section, key, QString::number(value));
}

}  // namespace velmor::ini
