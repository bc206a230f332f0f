#include "exchange/charset.h"

#include <array>

namespace velmor::exchange {

namespace {

// Code page 1252 differs from Latin-1 only in 0x80..0x9F; 0 marks an unused byte.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char ansiByte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == c && c != 0) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

QByteArray encodeText(const QString& text, Charset charset) {
  if (charset == Charset::Utf8) return text.toUtf8();
  QByteArray out;
  out.reserve(text.size());
  for (QChar c : text) out.append(ansiByte(c.unicode()));
  return out;
}

bool representable(const QString& text, Charset charset) {
  if (charset == Charset::Utf8) return true;
  for (QChar c : text)
    if (ansiByte(c.unicode()) == '?' && c != QLatin1Char('?')) return false;
  return true;
}

QString decodeText(const QByteArray& bytes, Charset charset) {
  // A byte-order mark (as spreadsheet programs write before UTF-8 text) settles the
  // character set and is no part of the text.
  static const QByteArray kUtf8Mark("\xEF\xBB\xBF");
  if (bytes.startsWith(kUtf8Mark)) return QString::fromUtf8(bytes.sliced(kUtf8Mark.size()));
  if (charset == Charset::Utf8) return QString::fromUtf8(bytes);
  QString out;
  out.reserve(bytes.size());
  for (char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    const char16_t mapped = (u >= 0x80 && u < 0xA0) ? kHighControls[u - 0x80] : u;
    out.append(QChar(mapped ? mapped : u));
  }
  return out;
}

bool looksLikeText(const QByteArray& bytes) { return !bytes.contains('\0'); }

}  // namespace velmor::exchange
