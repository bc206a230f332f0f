#pragma once
// Windows-style profile files (ads.ini): one key at a time, every other line kept.
// Sections and keys match without regard to case. Values are read through a
// 2048-character buffer, so a longer value comes back cut to 2047 characters.
// A write replaces the value in place, adds a missing key at the end of its section,
// a missing section at the end of the file and creates a missing file; every other
// section, key, comment, blank line and line ending stays as it was. The file is
// replaced atomically and flushed; where its folder takes no new file but the file itself
// is writable, it is rewritten in place and flushed.
#include <QString>

namespace velmor::ini {

// The key's value, or `fallback` when the file, section or key is missing.
QString readString(const QString& file, const QString& section, const QString& key,
                   const QString& fallback = {});
int readInteger(const QString& file, const QString& section, const QString& key, int fallback);

// Raises velmor::FileWriteError "Unable to write to <full path>" when it cannot write.
void writeString(const QString& file, const QString& section, const QString& key,
                 const QString& value);
void writeInteger(const QString& file, const QString& section, const QString& key, int value);

}  // namespace velmor::ini
