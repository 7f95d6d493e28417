// Walking an instruction region word by word, as the translator's size pass
// and the preparation of an image do.
#pragma once

#include <cstdint>

#include "language/opcodes.h"
#include "language/script_memory.h"

namespace tv {

// Calls visit(address, opcode, words, targets) for each instruction in
// [start, start + length), where words counts the whole instruction and
// targets the XALT targets. False, before any visit, when an opcode is above
// 46 or an instruction (or an XALT list) does not end inside the region.
template <typename Visit>
bool WalkInstructions(Addr start, uint32_t length, Visit&& visit) {
  const uint64_t end = uint64_t(start) + length;
  for (int pass = 0; pass < 2; ++pass) {
    for (uint64_t at = start; at < end;) {
      if (at + 4 > end) return false;
      uint32_t op = static_cast<uint32_t>(LoadWord(static_cast<Addr>(at)));
      if (op >= kOpcodeCount) return false;
      const OpcodeInfo& info = kOpcodes[op];
      uint64_t next = at + 4ull * info.Words();
      uint32_t targets = 0;
      if (info.targetList) {
        while (next + 4 <= end && static_cast<uint32_t>(LoadWord(static_cast<Addr>(next))) != kListEnd) {
          next += 4;
          ++targets;
        }
        next += 4;  // the terminator
      }
      if (next > end) return false;
      if (pass == 1) visit(static_cast<Addr>(at), op, static_cast<uint32_t>((next - at) / 4), targets);
      at = next;
    }
  }
  return true;
}

}  // namespace tv
