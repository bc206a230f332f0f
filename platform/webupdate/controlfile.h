#pragma once
// The update-control file: what the maker's server announces. The format is written
// down in docs/update-control-format.md; in short, ini-style text:
//
//   [update]
//   signature=WebUpdate
//   [velmorcall]                      one section per file, named as installed
//   url=files/velmorcall-1.81         relative to the control file, or http(s)://...
//   date=14/12/2026                   publication date and time (UTC), in the
//   time=09:30                        formats of the settings
//   size=123456                       bytes
//   sha256=<64 hex digits>            digest of the file's bytes
//   ed25519=<base64>                  the maker's signature of signedStatement():
//                                     name, date and time, size and digest together
//   description=...                   optional
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <vector>

#include "core/errors.h"
#include "webupdate/updatesettings.h"

namespace velmor::webupdate {

// A control file that cannot be used; the text says where and why ("line 4: ...").
class ControlFileError : public Error { using Error::Error; };

struct AnnouncedFile {
  QString name;          // the installed file's name, a plain name without folders
  QUrl url;              // absolute, http or https
  QDateTime published;   // UTC, to the minute
  qint64 size = 0;
  QByteArray sha256;     // 32 bytes
  QByteArray signature;  // 64 bytes, of signedStatement(*this)
  QString description;
};

// Longest control file accepted; anything longer is not one.
constexpr qint64 kMaxControlFileSize = 1 << 20;

// Parses `text`, fetched from `base`. Throws ControlFileError when it does not parse,
// lacks the settings' signature, or announces an unusable entry; nothing of a file that
// fails is used.
std::vector<AnnouncedFile> parseControlFile(const QByteArray& text, const QUrl& base,
                                            const UpdateSettings& settings);

// What the maker signs for one file: everything that decides whether and where it is
// installed, and its bytes through their digest. A signature made for one name, date or
// file therefore never passes for another.
//   "velmor-update-1\nname=<name>\npublished=<yyyy-MM-ddTHH:mmZ>\nsize=<n>\nsha256=<hex>\n"
QByteArray signedStatement(const AnnouncedFile& file);

// A time in UTC to the minute, as the signed statement and the record of installed
// versions write it: "yyyy-MM-ddTHH:mmZ".
QByteArray utcMinuteText(const QDateTime& time);

// True when `name` may name an installed file: letters, digits, ".", "_" and "-", not
// starting with "." (so no folders, no "..", nothing hidden).
bool isPlainFileName(const QString& name);

}  // namespace velmor::webupdate
