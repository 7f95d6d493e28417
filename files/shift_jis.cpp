/*
 * Converts between UTF-8 and CP932 through iconv, and walks Shift-JIS bytes to lowercase or cut
 * them. Both conversions share Convert, which collects the output in pieces and puts a replacement
 * where iconv rejects the input.
 */
#include "files/shift_jis.h"

#include <iconv.h>

#include <cerrno>

namespace tv {
namespace {

std::string Convert(std::string_view in, const char* to, const char* from, std::string_view replacement) {
  iconv_t cd = iconv_open(to, from);
  // Without a converter the text comes back unconverted.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.reserve(in.size() * 3 / 2 + 4);
  char buffer[1024];
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (r == static_cast<size_t>(-1)) {
      // The buffer is full but src and left have already advanced, so the next round carries on
      // with an emptied buffer.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: skip one byte of input (a whole UTF-8 sequence
      // when converting from UTF-8) and put the replacement in its place.
      size_t skip = 1;
      // The encoding's first letter tells "UTF-8" from "CP932".
      if (from[0] == 'U') {
        auto c = static_cast<unsigned char>(*src);
        skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // A sequence cut off by the end of the text must not take left below zero.
        if (skip > left) skip = left;
      }
      src += skip;
      left -= skip;
      out.append(replacement);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

size_t SjisFittingLength(std::string_view text, size_t limit) {
  size_t keep = 0;
  while (keep < text.size()) {
    // A lead byte at the very end counts as one byte. For 82 A0 41, a limit of 1 keeps nothing and
    // a limit of 2 keeps the pair.
    size_t step = IsSjisLead(static_cast<unsigned char>(text[keep])) && keep + 1 < text.size() ? 2 : 1;
    if (keep + step > limit) break;
    keep += step;
  }
  return keep;
}

std::string SjisAsciiLower(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (IsSjisLead(c)) {
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + ('a' - 'A'));
    }
  }
  return out;
}

std::string SjisFromUtf8(std::string_view utf8) { return Convert(utf8, "CP932", "UTF-8", "?"); }
std::string Utf8FromSjis(std::string_view sjis) { return Convert(sjis, "UTF-8", "CP932", "\xEF\xBF\xBD"); }

}  // namespace tv
