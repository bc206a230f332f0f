#pragma once
// Text of character fields: UTF-8 counted in characters (code points), cut without
// splitting a character, and folded so that keys and comparisons ignore letter case in
// every script.
#include <cstddef>
#include <string>
#include <string_view>

namespace velmor::table {

// Characters in UTF-8 text: every byte that does not continue a multi-byte sequence.
size_t characterCount(std::string_view text);
// The first `characters` characters of `text`.
std::string cutToCharacters(std::string text, size_t characters);
// At most `bytes` bytes of `text`, ending at a character boundary.
std::string cutToBytes(std::string text, size_t bytes);

// The code point keys hold for `c`: the same for every letter case of one letter.
// ASCII letters fold to upper case, as keys always did.
char32_t foldForKey(char32_t c);
// Appends the key of `text` for a character field whose key is `width` bytes: the
// text without trailing blanks, each character folded, as UTF-8 cut to `width` bytes at
// a character boundary and (unless `partial`) padded with blanks to `width`. ASCII text
// keeps the bytes it always had; memcmp orders keys by folded code point.
void appendTextKey(std::string& key, std::string_view text, size_t width, bool partial);
// Compares two texts as their keys of `width` bytes order, without building them
// (padded: a text that ends first goes on with blanks). With `width` npos and not
// `padded`: the order of whole texts, case and trailing blanks aside, a text ordering
// before any longer one it begins.
int compareFolded(std::string_view a, std::string_view b, size_t width, bool padded);

}  // namespace velmor::table
