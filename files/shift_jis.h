// Shift-JIS (code page 932) is the system's own text encoding: script texts,
// file names and the system's messages are Shift-JIS bytes. Source code holds
// its Japanese texts as UTF-8 and converts them here; SDL and the terminal
// get UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tv {

// A lead byte: it and the byte after it are one character, so the second
// byte is never a separator, quote or letter of its own.
constexpr bool IsSjisLead(unsigned char c) { return (c >= 0x80 && c <= 0x9F) || c >= 0xE0; }

// A-Z become a-z; the two bytes of a double-byte character stay as they are.
std::string SjisAsciiLower(std::string_view text);

// The length of the longest start of `text` of at most `limit` bytes that
// does not split a double-byte character.
size_t SjisFittingLength(std::string_view text, size_t limit);

// Unconvertible characters become '?'.
std::string SjisFromUtf8(std::string_view utf8);
// Invalid bytes become U+FFFD.
std::string Utf8FromSjis(std::string_view sjis);

// A system text given as UTF-8 in the source, as Shift-JIS bytes.
inline std::string Sjis(std::string_view utf8) { return SjisFromUtf8(utf8); }

}  // namespace tv
