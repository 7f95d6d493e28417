// Translation of a code image into x86-64 code by expanding one template per
// instruction. The whole image becomes one block of straight-line host code;
// each opcode word is replaced by the native address of its code.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "language/script_memory.h"

namespace tv {

class VMContext;

class NativeTranslator {
 public:
  static constexpr uint32_t kEntryStub = 47;  // template index of the entry stub

  // An empty translator: its code block holds only the entry stub.
  explicit NativeTranslator(const VMContext& context);
  ~NativeTranslator();
  NativeTranslator(const NativeTranslator&) = delete;
  NativeTranslator& operator=(const NativeTranslator&) = delete;

  // Builds native code for the instructions in [start, start + length).
  // 1 when an opcode is above 46 or an instruction does not fit the region:
  // the image is left unchanged and the translator has no code at all.
  int Build(Addr start, uint32_t length);

  bool HasCode() const { return code_ != 0; }
  Addr Code() const { return code_; }
  uint32_t Size() const { return size_; }
  // Native address of the instruction at `instruction`, or 0.
  uint32_t NativeAddressOf(Addr instruction) const;
  // The instruction whose native code holds `pc`, or nothing; `pc` past the
  // last instruction gives the end of the region.
  std::optional<Addr> InstructionAt(uint64_t pc) const;
  // Targets of the XALT at `instruction` when it was translated.
  uint32_t AltTargetCount(Addr instruction) const;
  // The opcode the instruction had before its word became a native address.
  uint32_t OpcodeAt(Addr instruction) const;

  // Native lengths in bytes of the templates, computed once per process.
  static uint32_t NativeLength(uint32_t entry);

 private:
  void Release();

  const VMContext& context_;
  Addr code_ = 0;
  uint32_t size_ = 0;
  Addr start_ = 0;
  uint32_t words_ = 0;
  Addr table_ = 0;
  uint32_t codeEnd_ = 0;  // offset of the trap after the last instruction
  std::vector<uint32_t> nativeOffsets_;  // per instruction, ascending
  std::vector<Addr> instructions_;       // bytecode address per instruction
  std::vector<uint8_t> opcodes_;         // opcode per instruction
  std::vector<std::pair<Addr, uint32_t>> altCounts_;
};

}  // namespace tv
