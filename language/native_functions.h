// Native functions as scripts see them. A host function is known to scripts
// by the 32-bit address of a small entry stub in executable script memory;
// the stub jumps to the host function. `CALLUF`, `GetFunction` and the SDK
// table all hold such addresses, and any other value is refused before a call.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "language/script_memory.h"

namespace tv {

// The one calling convention of built-ins, plug-in functions and plug-in
// entry points: the address of the argument words in, one word out.
using BuiltinHandler = int32_t (*)(int32_t* args);

class NativeFunctions {
 public:
  static constexpr uint32_t kStubSize = 16;
  static constexpr uint32_t kCapacity = 1u << 16;

  static NativeFunctions& Instance();

  // The stub address of `handler`; one handler always gets the same stub.
  // 0 when no stub is left.
  Addr Register(BuiltinHandler handler);
  // Drops one registration; the last one turns the stub into a trap, so a
  // stale address faults instead of calling unloaded code.
  void Retire(Addr stub);

  // The handler behind a stub address, or null for any other value.
  BuiltinHandler Resolve(Addr stub) const {
    uint32_t offset = stub - base_;
    if (offset >= kCapacity * kStubSize || offset % kStubSize != 0) return nullptr;
    return slots_[offset / kStubSize].handler;
  }

  Addr Base() const { return base_; }
  uint32_t RegionSize() const { return kCapacity * kStubSize; }
  bool InStubs(uint64_t host) const { return host >= base_ && host < base_ + uint64_t(RegionSize()); }

 private:
  NativeFunctions();
  void WriteStub(uint32_t slot, BuiltinHandler handler);

  struct Slot {
    BuiltinHandler handler = nullptr;
    uint32_t uses = 0;
  };
  Addr base_ = 0;
  uint32_t used_ = 0;  // slots handed out so far
  std::vector<Slot> slots_;
  std::vector<uint32_t> retired_;
  std::unordered_map<BuiltinHandler, uint32_t> bySlot_;
};

}  // namespace tv
