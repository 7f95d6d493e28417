// Memory blocks, random numbers, the current directory and the two switches.
#include "runtime/core_builtins.h"

#include <set>

#include "files/paths.h"
#include "language/script_args.h"
#include "runtime/platform_settings.h"

namespace tv {
namespace {

// Holds the blocks New handed out and Delete has not taken back; being a local static, it is built
// on first use.
std::set<Addr>& LiveBlocks() {
  static std::set<Addr> blocks;
  return blocks;
}

uint32_t gRandomState = 0;

}  // namespace

void FreeAllBlocks() {
  for (Addr b : LiveBlocks()) ScriptMemory::Instance().Free(b);
  LiveBlocks().clear();
}

size_t LiveBlockCount() { return LiveBlocks().size(); }

void SeedRandom(uint32_t seed) { gRandomState = seed; }

int32_t DrawRandom() {
  // Starting from state 0, the first step gives 2531011, and shifting that by 16 bits draws 38.
  gRandomState = gRandomState * 214013u + 2531011u;
  return static_cast<int32_t>((gRandomState >> 16) & 0x7FFFu);
}

namespace builtin {

int32_t New(int32_t* args) {
  const int32_t size = ScriptArgs(args).Int(0);
  if (size < 0) return 0;
  const Addr block = ScriptMemory::Instance().Allocate(static_cast<uint32_t>(size));
  if (block != 0) LiveBlocks().insert(block);
  return static_cast<int32_t>(block);
}

int32_t Delete(int32_t* args) {
  const Addr block = ScriptArgs(args).Address(0);
  // Erasing first means an address that New did not hand out, or one already deleted, returns 1
  // and never reaches Free.
  if (LiveBlocks().erase(block) == 0) return 1;
  ScriptMemory::Instance().Free(block);
  return 0;
}

int32_t Rand(int32_t* args) {
  const int32_t n = ScriptArgs(args).Int(0);
  // Drawn even when n is 0, so each call advances the sequence by one step.
  const int32_t v = DrawRandom();
  return n == 0 ? 0 : v % n;  // the value drawn is never negative: 0…|n|−1
}

int32_t GetCurrentDirectory(int32_t* args) {
  // The tv:: prefix is needed, since the plain name would find this built-in itself.
  if (!ScriptArgs(args).WriteText(0, tv::GetCurrentDirectory())) {
    RefuseArgument("GetCurrentDirectory");
    return 1;
  }
  return 0;
}

int32_t SetCurrentDirectory(int32_t* args) {
  std::optional<std::string_view> path = ScriptArgs(args).Text(0);
  if (!path) {
    RefuseArgument("SetCurrentDirectory");
    return 1;
  }
  tv::SetCurrentDirectory(*path);
  return 0;
}

int32_t SetWindow(int32_t* args) {
  ScriptArgs a(args);
  const int32_t windowed = a.Int(0), width = a.Int(1), height = a.Int(2), bpp = a.Int(3);
  DisplayRequest& d = Settings().display;
  d.windowed = windowed;
  // A 0 keeps the earlier setting here, while the hook below receives the script's values
  // unchanged.
  if (width != 0) d.width = width;
  if (height != 0) d.height = height;
  if (bpp != 0) d.bitsPerPixel = bpp;
  Hooks().SetDisplay(windowed, width, height, bpp);
  return 0;
}

int32_t SetDebugMode(int32_t* args) {
  // The mode is stored one higher than given, so -1 becomes 0. The unsigned sum lets the largest
  // value wrap without signed overflow.
  Settings().debugMode = static_cast<int32_t>(static_cast<uint32_t>(ScriptArgs(args).Int(0)) + 1u);
  return 0;
}

}  // namespace builtin
}  // namespace tv
