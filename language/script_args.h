// What a native handler sees of its arguments: words on the script stack,
// some of which are addresses of texts or buffers. Every address a script
// passes is checked against script memory before it is read or written, so
// a wild pointer in a script gets a refusal, never a crash.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "language/script_memory.h"

namespace tv {

class ScriptArgs {
 public:
  explicit ScriptArgs(const int32_t* words) : base_(ScriptMemory::ToAddr(words)) {}

  // Argument word i; 0 when it cannot be read.
  int32_t Int(int i) const {
    Addr at = base_ + 4u * static_cast<uint32_t>(i);
    return Memory().IsReadable(at, 4) ? LoadWord(at) : 0;
  }
  Addr Address(int i) const { return static_cast<Addr>(Int(i)); }

  // The NUL-terminated text that word i points to, when all of it is readable.
  std::optional<std::string_view> Text(int i, uint32_t maxLength = 0x7fffffff) const {
    return Memory().ReadString(Address(i), maxLength);
  }
  // `size` writable bytes at the address in word i, or null.
  char* Buffer(int i, uint32_t size) const {
    Addr a = Address(i);
    return Memory().IsWritable(a, size) ? static_cast<char*>(HostPtr(a)) : nullptr;
  }
  // `count` writable words at the address in word i, or null.
  int32_t* Words(int i, uint32_t count) const {
    return reinterpret_cast<int32_t*>(Buffer(i, count * 4));
  }
  // Writes a NUL-terminated copy of `text` to the buffer in word i; false
  // (nothing written) when the buffer is not writable for all of it.
  bool WriteText(int i, std::string_view text) const {
    char* out = Buffer(i, static_cast<uint32_t>(text.size() + 1));
    if (out == nullptr) return false;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = 0;
    return true;
  }
  // Address of argument word i itself (for handlers that write an argument back).
  int32_t* Slot(int i) const {
    Addr at = base_ + 4u * static_cast<uint32_t>(i);
    return Memory().IsWritable(at, 4) ? static_cast<int32_t*>(HostPtr(at)) : nullptr;
  }

 private:
  static const ScriptMemory& Memory() { return ScriptMemory::Instance(); }
  Addr base_;
};

}  // namespace tv
