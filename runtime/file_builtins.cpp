// The game-flag banks and whole-file reading and writing. Files are read
// through the file layer, so archive members and scrambled files work too.
#include <algorithm>
#include <array>
#include <cstring>

#include "files/file.h"
#include "language/script_args.h"
#include "runtime/core_builtins.h"

namespace tv {
namespace {

constexpr uint32_t kFlagBytes = kGameFlagWords * 4;

// Returns 0 once the bank is filled, 1 for an unusable name or a failed read. Both failures leave
// before the bank is touched, so its old flags stay.
int32_t LoadFlags(int32_t* args, int bank, const char* builtin) {
  std::optional<std::string_view> name = ScriptArgs(args).Text(0);
  if (!name) {
    RefuseArgument(builtin);
    return 1;
  }
  CFile file;
  if (file.Read(std::string(*name).c_str()) != kReadOk) return 1;
  // A short file fills what it holds; the words past its end are cleared.
  const uint8_t* data = file.GetMemory();
  const uint32_t size = std::min(file.GetSize(), kFlagBytes);
  auto* words = static_cast<uint8_t*>(HostPtr(GameFlagBank(bank)));
  std::array<uint8_t, kFlagBytes> bytes{};
  if (size > 0) std::memcpy(bytes.data(), data, size);
  for (uint32_t i = 0; i < kGameFlagWords; ++i) {
    // The file holds little-endian words whatever the host's byte order: bytes 34 12 00 00 give
    // 0x1234. The top byte is widened to unsigned first, because shifting a promoted int by 24
    // could run into its sign bit.
    const uint32_t v = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 | uint32_t(bytes[4 * i + 3]) << 24;
    std::memcpy(words + 4 * i, &v, 4);
  }
  return 0;
}

// Writes the whole bank, zero words included, in the byte order LoadFlags reads: 0x1234 goes out
// as 34 12 00 00. Past the name check, the result is that of the file write.
int32_t SaveFlags(int32_t* args, int bank, const char* builtin) {
  std::optional<std::string_view> name = ScriptArgs(args).Text(0);
  if (!name) {
    RefuseArgument(builtin);
    return 1;
  }
  std::array<uint8_t, kFlagBytes> bytes{};
  for (uint32_t i = 0; i < kGameFlagWords; ++i) {
    const auto v = static_cast<uint32_t>(LoadWord(GameFlagBank(bank) + 4 * i));
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(v >> (8 * b));
  }
  CFile file;
  return file.Write(std::string(*name).c_str(), bytes.data(), kFlagBytes);
}

int32_t ResetFlags(int bank) {
  std::memset(HostPtr(GameFlagBank(bank)), 0, kFlagBytes);
  return 0;
}

}  // namespace

// Both banks are allocated together on the first call and keep their addresses from then on, so
// flags carry over from one engine to the next. The bank must be 0 or 1; the index is not checked.
Addr GameFlagBank(int bank) {
  static const std::array<Addr, 2> banks = {ScriptMemory::Instance().Allocate(kFlagBytes),
                                            ScriptMemory::Instance().Allocate(kFlagBytes)};
  return banks[bank];
}

namespace builtin {

int32_t LoadGameFlag(int32_t* args) { return LoadFlags(args, 0, "LoadGameFlag"); }
int32_t SaveGameFlag(int32_t* args) { return SaveFlags(args, 0, "SaveGameFlag"); }
int32_t LoadGameFlag2(int32_t* args) { return LoadFlags(args, 1, "LoadGameFlag2"); }
int32_t SaveGameFlag2(int32_t* args) { return SaveFlags(args, 1, "SaveGameFlag2"); }
int32_t ResetGameFlag(int32_t*) { return ResetFlags(0); }
int32_t ResetGameFlag2(int32_t*) { return ResetFlags(1); }

int32_t LoadFile(int32_t* args) {
  ScriptArgs a(args);
  std::optional<std::string_view> name = a.Text(0);
  const int32_t count = a.Int(2);
  // A negative count must not reach the unsigned cast, where -1 would become 4294967295; the null
  // buffer sends it to the refusal below.
  char* buffer = count < 0 ? nullptr : a.Buffer(1, static_cast<uint32_t>(count));
  if (!name || buffer == nullptr) {
    RefuseArgument("LoadFile");
    return 1;
  }
  CFile file;
  if (file.Read(std::string(*name).c_str()) != kReadOk) return 1;
  // A request longer than the file gets the file's bytes and zeros after them.
  const uint32_t want = static_cast<uint32_t>(count);
  const uint32_t have = std::min(want, file.GetSize());
  if (have > 0) std::memcpy(buffer, file.GetMemory(), have);
  // Asking for 10 bytes of a 4-byte file copies 4 and clears 6; when the file is as long or
  // longer, this clears nothing.
  std::memset(buffer + have, 0, want - have);
  return 0;
}

// Unlike the flag banks, the bytes go out exactly as they lie in script memory. An unusable name
// gives 1 and an unreadable range 2; otherwise the result is that of the write.
int32_t SaveFile(int32_t* args) {
  ScriptArgs a(args);
  std::optional<std::string_view> name = a.Text(0);
  const int32_t count = a.Int(2);
  const Addr data = a.Address(1);
  if (!name) {
    RefuseArgument("SaveFile");
    return 1;
  }
  if (count < 0 || !ScriptMemory::Instance().IsReadable(data, static_cast<uint32_t>(count))) {
    RefuseArgument("SaveFile");
    return 2;  // nothing written; the file is left as it was
  }
  CFile file;
  return file.Write(std::string(*name).c_str(), HostPtr(data), static_cast<uint32_t>(count));
}

}  // namespace builtin
}  // namespace tv
