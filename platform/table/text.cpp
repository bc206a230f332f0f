// UTF-8 counting and cutting, and the case-free order of character fields.
#include "text.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace velmor::table {

namespace {

bool continues(unsigned char byte) { return (byte & 0xC0) == 0x80; }

std::string_view withoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Decodes the well-formed UTF-8 sequence at `at` into `c` and returns its length, or 0
// when the bytes there are not one (a lone continuation byte, a cut or overlong
// sequence, a surrogate, a value past U+10FFFF).
size_t decodeAt(std::string_view text, size_t at, char32_t& c) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  c = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[at + i]);
    if (!continues(next)) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

size_t encode(char32_t c, unsigned char* out) {
  if (c < 0x80) {
    out[0] = static_cast<unsigned char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
  out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  return 4;
}

// The bytes of a text's key one at a time: each character folded and written as UTF-8,
// no more than `width` bytes and never part of a character, then blanks up to `width`
// when `padded`. A byte that does not start well-formed UTF-8 stands for itself. Keys
// (appendTextKey) and comparisons (compareFolded) both read texts through it, so they
// cannot disagree.
class FoldedBytes {
 public:
  // `from`: bytes of `text` already compared, all ASCII.
  FoldedBytes(std::string_view text, size_t width, bool padded, size_t from = 0)
      : text_(withoutTrailingBlanks(text)), width_(width), padded_(padded), at_(from), used_(from) {}

  // The next byte, or -1 at the end.
  int next() {
    if (pending_ < length_) return buffer_[pending_++];
    if (used_ >= width_) return -1;
    if (at_ < text_.size()) {
      const unsigned char lead = static_cast<unsigned char>(text_[at_]);
      if (lead < 0x80) {  // ASCII: no table look-up
        ++at_;
        ++used_;
        return lead >= 'a' && lead <= 'z' ? lead - 'a' + 'A' : lead;
      }
      char32_t c = 0;
      const size_t consumed = decodeAt(text_, at_, c);
      if (consumed == 0) {
        buffer_[0] = lead;
        length_ = 1;
      } else {
        length_ = encode(foldForKey(c), buffer_);
      }
      if (used_ + length_ <= width_) {
        at_ += consumed == 0 ? 1 : consumed;
        used_ += length_;
        pending_ = 1;
        return buffer_[0];
      }
      at_ = text_.size();  // the character does not fit whole: the text ends here
      length_ = pending_ = 0;
    }
    if (!padded_) return -1;
    ++used_;
    return ' ';
  }

 private:
  std::string_view text_;
  size_t width_;
  bool padded_;
  size_t at_, used_;
  unsigned char buffer_[4] = {};
  size_t length_ = 0, pending_ = 0;
};

}  // namespace

size_t characterCount(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += !continues(static_cast<unsigned char>(c));
  return count;
}

std::string cutToCharacters(std::string text, size_t characters) {
  if (text.size() <= characters) return text;  // never more characters than bytes
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (continues(static_cast<unsigned char>(text[i]))) continue;
    if (seen == characters) {
      text.resize(i);
      return text;
    }
    ++seen;
  }
  return text;
}

std::string cutToBytes(std::string text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t cut = bytes;
  while (cut > 0 && continues(static_cast<unsigned char>(text[cut]))) --cut;
  text.resize(cut);
  return text;
}

char32_t foldForKey(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  // Folding first joins the case forms that upper-casing alone keeps apart (final and
  // medial sigma, long s, the capital sharp s); upper-casing then keeps the folded
  // ASCII letters where they always sorted (before '_' and the like).
  return static_cast<char32_t>(u_toupper(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)));
}

void appendTextKey(std::string& key, std::string_view text, size_t width, bool partial) {
  text = withoutTrailingBlanks(text);
  // The common case first: ASCII, whose keys are the bytes they always were.
  const size_t start = key.size(), n = std::min(text.size(), width);
  key.resize(start + (partial ? n : width), ' ');
  char* out = key.data() + start;
  size_t i = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) break;
    out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (i == n) return;
  key.resize(start);
  FoldedBytes bytes(text, width, !partial);
  for (int b = bytes.next(); b >= 0; b = bytes.next()) key.push_back(static_cast<char>(b));
}

int compareFolded(std::string_view a, std::string_view b, size_t width, bool padded) {
  a = withoutTrailingBlanks(a);
  b = withoutTrailingBlanks(b);
  // The common case first: ASCII, compared as keys always compared it.
  const size_t n = std::min({a.size(), b.size(), width});
  size_t same = 0;
  for (; same < n; ++same) {
    const unsigned char ca = static_cast<unsigned char>(a[same]), cb = static_cast<unsigned char>(b[same]);
    if ((ca | cb) >= 0x80) break;
    const int ua = ca >= 'a' && ca <= 'z' ? ca - 'a' + 'A' : ca, ub = cb >= 'a' && cb <= 'z' ? cb - 'a' + 'A' : cb;
    if (ua != ub) return ua < ub ? -1 : 1;
  }
  if (same == n) {
    if (same == width) return 0;  // the rest lies past the width
    if (a.size() == b.size()) return 0;
    // Whole texts: the one that goes on orders after the one that ended.
    if (!padded && width == std::string_view::npos) return a.size() < b.size() ? -1 : 1;
  }
  FoldedBytes x(a, width, padded, same), y(b, width, padded, same);
  for (;;) {
    const int cx = x.next(), cy = y.next();
    if (cx != cy) return cx < cy ? -1 : 1;
    if (cx < 0) return 0;
  }
}

}  // namespace velmor::table
