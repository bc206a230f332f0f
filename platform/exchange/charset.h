#pragma once
// The character sets of text files: ANSI (the Windows code page 1252 of the desktops
// these files come from) and UTF-8.
#include <QByteArray>
#include <QString>

namespace velmor::exchange {

enum class Charset { Ansi, Utf8 };

QByteArray encodeText(const QString& text, Charset charset);  // unmappable: '?'
// Whether every character of `text` has a byte in `charset` (UTF-8 has them all).
bool representable(const QString& text, Charset charset);
// Bytes that begin with a UTF-8 byte-order mark are read as UTF-8, without the mark.
QString decodeText(const QByteArray& bytes, Charset charset);

// A file that holds NUL bytes is taken for binary, not text.
bool looksLikeText(const QByteArray& bytes);

}  // namespace velmor::exchange
