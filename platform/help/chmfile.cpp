/*
 * Opens a .chm file through chmlib and reads objects out of it. open accepts only a non-empty
 * regular file and wraps the handle so that Closer calls chm_close when the ChmFile goes away. It
 * then reads the "/#SYSTEM" object once, which fills the contents file, default topic and title
 * that the getters return.
 */
#include "help/chmfile.h"

#include <QFileInfo>
#include <chm_lib.h>

namespace velmor::help {
namespace {

// Codes of the "/#SYSTEM" entries we use; each entry is code, length, data (little end).
constexpr quint16 kSystemContentsFile = 0;
constexpr quint16 kSystemDefaultTopic = 2;
constexpr quint16 kSystemTitle = 3;

quint16 readU16(const QByteArray& bytes, qsizetype at) {
  // Little end first: the bytes 0x34 0x12 give 0x1234.
  return quint16(quint8(bytes[at])) | quint16(quint8(bytes[at + 1])) << 8;
}

// Entry texts are zero-terminated inside their length.
QString entryText(const QByteArray& data) {
  const qsizetype end = data.indexOf('\0');
  return QString::fromUtf8(end < 0 ? data : data.left(end));
}

int collectFile(chmFile*, chmUnitInfo* unit, void* context) {
  const QString path = QString::fromUtf8(unit->path);
  // Keeps absolute file paths only, dropping directories (trailing "/") and the special objects
  // whose names start with "/#" or "/$".
  if (path.startsWith('/') && !path.endsWith('/') && !path.startsWith(QLatin1String("/#")) &&
      !path.startsWith(QLatin1String("/$")))
    static_cast<QStringList*>(context)->append(path);
  return CHM_ENUMERATOR_CONTINUE;
}

}  // namespace

void ChmFile::Closer::operator()(chmFile* h) const {
  if (h) chm_close(h);
}

ChmFile::ChmFile(QString path, chmFile* handle) : path_(std::move(path)), handle_(handle) {}

ChmFile::~ChmFile() = default;

std::optional<ChmFile> ChmFile::open(const QString& path) {
  // chmlib reads a directory or an empty file without complaint; refuse them here.
  const QFileInfo info(path);
  if (!info.isFile() || info.size() == 0) return std::nullopt;
  chmFile* handle = chm_open(QFile::encodeName(path).constData());
  if (!handle) return std::nullopt;
  ChmFile file(path, handle);
  // read goes through the handle, so the settings can be read only once the ChmFile holds it.
  file.readSystemObject();
  return file;
}

QStringList ChmFile::files() const {
  QStringList paths;
  chm_enumerate(handle_.get(), CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collectFile, &paths);
  return paths;
}

std::optional<QByteArray> ChmFile::read(const QString& objectPath) const {
  chmUnitInfo unit{};
  const QByteArray name = objectPath.toUtf8();
  if (chm_resolve_object(handle_.get(), name.constData(), &unit) != CHM_RESOLVE_SUCCESS)
    return std::nullopt;
  QByteArray bytes;
  bytes.resize(qsizetype(unit.length));
  if (unit.length == 0) return bytes;
  const LONGINT64 got = chm_retrieve_object(handle_.get(), &unit,
                                            reinterpret_cast<unsigned char*>(bytes.data()), 0,
                                            LONGINT64(unit.length));
  // A short read counts as a missing object, not as partial data.
  if (got != LONGINT64(unit.length)) return std::nullopt;
  return bytes;
}

void ChmFile::readSystemObject() {
  const auto system = read(QStringLiteral("/#SYSTEM"));
  if (!system) return;
  const QByteArray& bytes = *system;
  qsizetype at = 4;  // after the format version
  // Each entry needs a 4-byte header: at 4 with code 3 and length 10, the text fills bytes 8 to 17
  // and the next entry starts at 18.
  while (at + 4 <= bytes.size()) {
    const quint16 code = readU16(bytes, at);
    const quint16 length = readU16(bytes, at + 2);
    at += 4;
    // A length that runs past the end stops parsing; the entries read so far are kept.
    if (at + length > bytes.size()) break;
    const QByteArray data = bytes.mid(at, length);
    at += length;
    switch (code) {
      case kSystemContentsFile: contentsFile_ = entryText(data); break;
      case kSystemDefaultTopic: defaultTopic_ = entryText(data); break;
      case kSystemTitle: title_ = entryText(data); break;
      default: break;
    }
  }
}

}  // namespace velmor::help
