// Log output and the text built-ins. Texts are Shift-JIS; a lead byte
// (0x80–0xA0, 0xE0–0xFF) and the byte after it are one character.
#include <cstdio>
#include <cstring>

#include "files/shift_jis.h"
#include "base/error_log.h"
#include "language/script_args.h"
#include "runtime/core_builtins.h"
#include "runtime/script_format.h"

namespace tv {
namespace {

// Lets scripts log numbers and texts and copy, join and format strings in script memory. Source
// texts arrive as optional views, and WriteOut checks the whole destination range before it stores
// a byte. When either side is refused, RefuseArgument logs the built-in's name and the script gets
// that built-in's own failure value.
constexpr size_t kLogBuffer = 256;
constexpr size_t kFormatLimit = 1024;

bool IsLeadByte(unsigned char c) { return (c >= 0x80 && c <= 0xA0) || c >= 0xE0; }

// Cuts `text` to at most `most` bytes without splitting a character.
void CutAtCharacter(std::string& text, size_t most) {
  if (text.size() <= most) return;
  size_t end = 0;
  while (end < most) {
    // A lead byte at the very end of the text has no partner and counts as one byte. With `most`
    // 255, a two-byte character at 254 would end at 256, so the cut falls at 254.
    size_t step = IsLeadByte(static_cast<unsigned char>(text[end])) && end + 1 < text.size() ? 2 : 1;
    if (end + step > most) break;
    end += step;
  }
  text.resize(end);
}

void LogFromScript(std::string_view shown) {
  static const std::string kBefore = Sjis("スクリプトから ");
  static const std::string kAfter = Sjis(" が出力されました");
  std::string line = kBefore + std::string(shown) + kAfter;
  // The cut comes after joining, so a long text loses the closing phrase first.
  CutAtCharacter(line, kLogBuffer - 1);
  ErrorLog(line);
}

// Writes `bytes` and a terminator at `at`; false when that is not writable.
bool WriteOut(Addr at, std::string_view bytes) {
  char* out = ScriptMemory::Instance().IsWritable(at, static_cast<uint32_t>(bytes.size() + 1))
                  ? static_cast<char*>(HostPtr(at))
                  : nullptr;
  if (out == nullptr) return false;
  // Source and destination may overlap, since both can lie in script memory.
  std::memmove(out, bytes.data(), bytes.size());
  out[bytes.size()] = 0;
  return true;
}

}  // namespace

void RefuseArgument(const char* builtin) {
  ErrorLog(std::string(builtin) + Sjis("に読み書きできないアドレスが渡されました"));
}

namespace builtin {

int32_t InnerLog(int32_t* args) {
  LogFromScript(std::to_string(ScriptArgs(args).Int(0)));
  return 0;
}

int32_t InnerLogMes(int32_t* args) {
  std::optional<std::string_view> text = ScriptArgs(args).Text(0);
  if (!text) {
    RefuseArgument("InnerLogMes");
    return 1;
  }
  LogFromScript(*text);
  return 0;
}

int32_t Strcpy(int32_t* args) {
  ScriptArgs a(args);
  std::optional<std::string_view> text = a.Text(1);
  if (!text || !WriteOut(a.Address(0), *text)) {
    RefuseArgument("strcpy");
    return 0;
  }
  return static_cast<int32_t>(a.Address(0));
}

int32_t Strncpy(int32_t* args) {
  ScriptArgs a(args);
  const int32_t n = a.Int(2);
  std::optional<std::string_view> text = a.Text(1);
  if (!text) {
    RefuseArgument("strncpy");
    return n;
  }
  // `n` counts characters, not bytes: with n = 5, one two-byte character between two ASCII letters
  // gives 4 bytes and 3 characters, so 2 is returned. WriteOut adds a terminator even when `n` is
  // used up, so the buffer may need 2n + 1 bytes. A zero or negative `n` stores an empty text.
  size_t bytes = 0;
  int32_t characters = 0;
  while (characters < n && bytes < text->size()) {
    bytes += IsLeadByte(static_cast<unsigned char>((*text)[bytes])) && bytes + 1 < text->size() ? 2 : 1;
    ++characters;
  }
  if (!WriteOut(a.Address(0), text->substr(0, bytes))) {
    RefuseArgument("strncpy");
    return n;
  }
  return n - characters;
}

int32_t Strcat(int32_t* args) {
  ScriptArgs a(args);
  const Addr buffer = a.Address(0);
  std::optional<std::string_view> head = ScriptMemory::Instance().ReadString(buffer);
  std::optional<std::string_view> text = a.Text(1);
  // The new text starts on the old terminator; its length was taken beforehand, so appending a
  // buffer to itself works.
  if (!head || !text || !WriteOut(buffer + static_cast<Addr>(head->size()), *text)) {
    RefuseArgument("strcat");
    return 0;
  }
  return static_cast<int32_t>(buffer);
}

int32_t Sprintf(int32_t* args) {
  ScriptArgs a(args);
  std::optional<std::string_view> format = a.Text(1);
  if (!format) {
    RefuseArgument("sprintf");
    return 1;
  }
  bool refused = false;
  const std::string out = FormatScriptText(*format, a, 2, kFormatLimit - 1, &refused);
  // A refused argument is only logged; the formatted text is still written and can return 0.
  if (refused) RefuseArgument("sprintf");
  if (!WriteOut(a.Address(0), out)) {
    RefuseArgument("sprintf");
    return 1;
  }
  return 0;
}

}  // namespace builtin
}  // namespace tv
