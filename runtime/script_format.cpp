/*
 * Formats script text by walking the format once: plain runs are copied, and each supported
 * conversion is parsed, rebuilt with bounded numbers and handed to the host's snprintf. Values
 * come from the script's argument words, taken in order. Texts are fetched through ReadTextUpTo,
 * which checks that memory is readable before it looks for the terminator. All output passes
 * through one object that cuts it at the limit.
 */
#include "runtime/script_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tv {
namespace {

// Wider fields than this show nothing more within the output limit.
constexpr int kMaxField = 1024;

bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Collects the result and cuts what does not fit: with a limit of 10 and 8 bytes held, a piece of
// 5 adds 2. Since the text never grows past the limit, the subtraction in Put cannot wrap.
class Output {
 public:
  explicit Output(size_t limit) : limit_(limit) {}
  void Put(std::string_view bytes) { text_.append(bytes.substr(0, limit_ - std::min(limit_, text_.size()))); }
  bool Full() const { return text_.size() >= limit_; }
  std::string Take() { return std::move(text_); }

 private:
  size_t limit_;
  std::string text_;
};

enum class Size { Int, Short, Char, Long64 };

}  // namespace

// Goes page by page, so a text that ends before an unreadable page is still accepted. With
// 4096-byte pages, 100 bytes from 0x1FF0 are tested as 16 bytes up to 0x2000 and then, if no
// terminator was found, 84 more. The sums are 64-bit so that an address near the top cannot wrap
// to 0. The result is a view into script memory, not a copy.
std::optional<std::string_view> ReadTextUpTo(Addr a, uint32_t maxLength) {
  const ScriptMemory& memory = ScriptMemory::Instance();
  const char* start = static_cast<const char*>(HostPtr(a));
  uint64_t at = a;
  const uint64_t end = uint64_t(a) + maxLength;
  while (at < end) {
    const uint64_t pageEnd = std::min(end, (at | (ScriptMemory::kPageSize - 1)) + 1);
    if (at > 0xFFFFFFFFull || !memory.IsReadable(static_cast<Addr>(at), static_cast<uint32_t>(pageEnd - at))) {
      return std::nullopt;
    }
    const void* nul = std::memchr(HostPtr(static_cast<Addr>(at)), 0, static_cast<size_t>(pageEnd - at));
    if (nul != nullptr) return std::string_view(start, static_cast<size_t>(static_cast<const char*>(nul) - start));
    at = pageEnd;
  }
  return std::string_view(start, maxLength);
}

// `refused` is only ever set to true here, so the caller has to clear it first. Parsing stops once
// the output is full, and the rest of the format is not looked at.
std::string FormatScriptText(std::string_view format, const ScriptArgs& args, int firstValue, size_t limit, bool* refused) {
  Output out(limit);
  int next = firstValue;
  size_t i = 0;
  const size_t n = format.size();
  while (i < n && !out.Full()) {
    if (format[i] != '%') {
      size_t run = format.find('%', i);
      if (run == std::string_view::npos) run = n;
      out.Put(format.substr(i, run - i));
      i = run;
      continue;
    }
    // Kept so that an unfinished or unknown conversion can be copied out from its percent sign.
    const size_t specStart = i++;
    std::string flags;
    while (i < n && IsFlag(format[i])) flags += format[i++];
    // -1 means that no width was given.
    int width = -1;
    if (i < n && format[i] == '*') {
      ++i;
      // A negative width from an argument means left-aligned: -5 becomes the flag '-' and width 5.
      // INT32_MIN has no positive counterpart and gets the maximum instead.
      width = args.Int(next++);
      if (width < 0) {
        flags += '-';
        width = width == INT32_MIN ? kMaxField : -width;
      }
    } else {
      while (i < n && IsDigit(format[i])) width = std::min(kMaxField, std::max(width, 0) * 10 + (format[i++] - '0'));
    }
    int precision = -1;
    if (i < n && format[i] == '.') {
      ++i;
      // A point without digits means precision 0, so "%.s" shows no text. A negative precision
      // from an argument counts as none given.
      precision = 0;
      if (i < n && format[i] == '*') {
        ++i;
        precision = args.Int(next++);
        if (precision < 0) precision = -1;
      } else {
        while (i < n && IsDigit(format[i])) precision = std::min(kMaxField, precision * 10 + (format[i++] - '0'));
      }
    }
    Size size = Size::Int;
    // Longer prefixes are tested first, as "ll" would otherwise be taken as two plain 'l' and lose
    // its 64-bit meaning. A single 'l' changes nothing, because an argument word has 32 bits.
    while (i < n) {
      std::string_view rest = format.substr(i);
      if (rest.starts_with("I64") || rest.starts_with("ll")) {
        size = Size::Long64;
        i += rest[0] == 'I' ? 3 : 2;
      } else if (rest.starts_with("I32")) {
        i += 3;
      } else if (rest.starts_with("hh")) {
        size = Size::Char;
        i += 2;
      } else if (rest[0] == 'h') {
        size = Size::Short;
        ++i;
      } else if (rest[0] == 'l' || rest[0] == 'L' || rest[0] == 'w' || rest[0] == 'j' || rest[0] == 'z' ||
                 rest[0] == 't' || rest[0] == 'I') {
        ++i;
      } else {
        break;
      }
    }
    if (i >= n) {  // an unfinished conversion is shown as written
      out.Put(format.substr(specStart));
      break;
    }
    const char conversion = format[i++];
    // Widths and precisions taken from arguments have not been capped yet. With both at most 1024,
    // a padded number fits into `piece`.
    if (width > kMaxField) width = kMaxField;
    if (precision > kMaxField) precision = kMaxField;

    std::string spec = "%" + flags;
    if (width >= 0) spec += std::to_string(width);
    if (precision >= 0) spec += "." + std::to_string(precision);

    char piece[2 * kMaxField + 64];
    int length = -1;
    switch (conversion) {
      case '%':
        out.Put("%");
        continue;
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        const char c = conversion == 'i' ? 'd' : conversion;
        const auto low = static_cast<uint32_t>(args.Int(next++));
        // A 64-bit value takes two argument words, the low one first: the words 1 and 2 give
        // 0x200000001.
        if (size == Size::Long64) {
          const auto high = static_cast<uint32_t>(args.Int(next++));
          const uint64_t v = (uint64_t(high) << 32) | low;
          length = std::snprintf(piece, sizeof piece, (spec + "ll" + c).c_str(), static_cast<long long>(v));
        } else {
          const char* modifier = size == Size::Short ? "h" : size == Size::Char ? "hh" : "";
          length = std::snprintf(piece, sizeof piece, (spec + modifier + c).c_str(), static_cast<int>(low));
        }
        break;
      }
      case 'p':
        // Flags, width and precision are ignored: 255 is always shown as 000000FF.
        length = std::snprintf(piece, sizeof piece, "%08X", static_cast<unsigned>(args.Int(next++)));
        break;
      case 'c':
      case 'C':
        length = std::snprintf(piece, sizeof piece, (spec + "c").c_str(), static_cast<unsigned char>(args.Int(next++)));
        if (length >= 0) {  // a zero character is output too
          out.Put(std::string_view(piece, static_cast<size_t>(length)));
          continue;
        }
        break;
      case 's':
      case 'S': {
        const Addr text = args.Address(next++);
        // With a precision, no more than that many bytes are read, so the text needs no terminator
        // within them.
        const uint32_t most = precision >= 0 ? static_cast<uint32_t>(precision) : static_cast<uint32_t>(limit);
        std::optional<std::string_view> value = text == 0 ? std::nullopt : ReadTextUpTo(text, most);
        if (!value && text != 0 && refused) *refused = true;
        // snprintf needs a terminated text and the view may not end in one, hence the copy. A
        // precision also cuts the substitute: "%.3s" with a null address shows "(nu".
        const std::string shown(value ? *value : std::string_view("(null)"));
        length = std::snprintf(piece, sizeof piece, (spec + "s").c_str(), shown.c_str());
        break;
      }
      case 'n':  // never writes back
        continue;
      default:  // floating point and unknown conversions are shown as written
        out.Put(format.substr(specStart, i - specStart));
        continue;
    }
    // snprintf returns the length it would have needed, which for a long text can exceed `piece`.
    // At most the 2111 bytes it really wrote are used.
    if (length > 0) out.Put(std::string_view(piece, std::min(static_cast<size_t>(length), sizeof piece - 1)));
  }
  return out.Take();
}

}  // namespace tv
