#include "language/native_functions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tv {
namespace {

// An unused stub: ud2, then int3 padding. Executing it faults, and the
// fault handler reports a call of something that is no function.
void WriteTrap(uint8_t* at) {
  std::memset(at, 0xCC, NativeFunctions::kStubSize);
  at[0] = 0x0F;
  at[1] = 0x0B;
}

}  // namespace

NativeFunctions& NativeFunctions::Instance() {
  static NativeFunctions table;
  return table;
}

NativeFunctions::NativeFunctions() : slots_(kCapacity) {
  ScriptMemory& memory = ScriptMemory::Instance();
  base_ = memory.AllocateCode(RegionSize());
  if (base_ == 0) {
    std::fputs("No script memory for native entry stubs.\n", stderr);
    std::abort();
  }
  auto* bytes = static_cast<uint8_t*>(HostPtr(base_));
  for (uint32_t i = 0; i < kCapacity; ++i) WriteTrap(bytes + i * kStubSize);
  memory.SealCode(base_);
}

void NativeFunctions::WriteStub(uint32_t slot, BuiltinHandler handler) {
  ScriptMemory& memory = ScriptMemory::Instance();
  memory.UnsealCode(base_);
  auto* at = static_cast<uint8_t*>(HostPtr(base_ + slot * kStubSize));
  if (handler == nullptr) {
    WriteTrap(at);
  } else {
#if defined(__x86_64__)
    // mov rax, imm64 ; jmp rax
    std::memset(at, 0xCC, kStubSize);
    at[0] = 0x48;
    at[1] = 0xB8;
    auto target = reinterpret_cast<uint64_t>(handler);
    std::memcpy(at + 2, &target, 8);
    at[10] = 0xFF;
    at[11] = 0xE0;
#else
    // No machine code here: the address is only an identity.
    std::memset(at, 0, kStubSize);
#endif
  }
  memory.SealCode(base_);
  slots_[slot].handler = handler;
}

Addr NativeFunctions::Register(BuiltinHandler handler) {
  if (handler == nullptr) return 0;
  auto found = bySlot_.find(handler);
  if (found != bySlot_.end()) {
    ++slots_[found->second].uses;
    return base_ + found->second * kStubSize;
  }
  uint32_t slot;
  if (used_ < kCapacity) {
    slot = used_++;
  } else if (!retired_.empty()) {  // reuse the longest-retired slot only when all are taken
    slot = retired_.front();
    retired_.erase(retired_.begin());
  } else {
    return 0;
  }
  WriteStub(slot, handler);
  slots_[slot].uses = 1;
  bySlot_[handler] = slot;
  return base_ + slot * kStubSize;
}

void NativeFunctions::Retire(Addr stub) {
  uint32_t offset = stub - base_;
  if (offset >= RegionSize() || offset % kStubSize != 0) return;
  uint32_t slot = offset / kStubSize;
  Slot& s = slots_[slot];
  if (s.handler == nullptr || --s.uses > 0) return;
  bySlot_.erase(s.handler);
  WriteStub(slot, nullptr);
  retired_.push_back(slot);
}

}  // namespace tv
