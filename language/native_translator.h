// Translation of a code image into x86-64 code. The whole image becomes one
// block of host code; each opcode word is replaced by the native address of
// its code.
//
// Two translations exist. The plain one expands one template per
// instruction and reads every operand word when the instruction runs. The
// optimized one (the default) takes operand words that no instruction of the
// image writes as constants, and hands values that one instruction patches
// into the next ones' operand words over in registers within a straight run
// of code (the words are still written). Within loops that neither call nor
// move SP, the hottest stack slots live in registers (see x64_code_builder.h);
// in recursive functions the operand words each call writes, and RET, live in
// registers for the whole run (see x64_call_path.cpp).
// A store that lands in any live image's instructions makes the run leave
// with kDeoptimize; the context then continues on plain translations.
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "language/script_memory.h"

namespace tv {

class VMContext;

class NativeTranslator {
 public:
  static constexpr uint32_t kEntryStub = 47;  // template index of the entry stub
  static constexpr int kDeoptimize = 2;       // native result: continue on the plain translation
  static constexpr int kBadReturn = 3;        // native result: the return at IP popped no instruction
  static constexpr int kStopped = 4;          // native result: stopped on request at the return at IP

  enum class Mode { Plain, Optimized };

  // An empty translator: its code block holds only the entry stub.
  explicit NativeTranslator(const VMContext& context);
  ~NativeTranslator();
  NativeTranslator(const NativeTranslator&) = delete;
  NativeTranslator& operator=(const NativeTranslator&) = delete;

  // Builds native code for the instructions in [start, start + length).
  // 1 when an opcode is above 46 or an instruction does not fit the region:
  // the image is left unchanged and the translator has no code at all.
  int Build(Addr start, uint32_t length, Mode mode = Mode::Optimized);
  // A plain translation of the image `first` translated, whose opcode words
  // now hold native addresses; they are left as they are.
  int Rebuild(const NativeTranslator& first);

  bool HasCode() const { return code_ != 0; }
  Addr Code() const { return code_; }
  uint32_t Size() const { return size_; }
  Mode mode() const { return mode_; }
  // Native address at which the instruction at `instruction` is entered
  // from outside, or 0.
  uint32_t NativeAddressOf(Addr instruction) const;
  // The instruction whose native code holds `pc`, or nothing; `pc` past the
  // last instruction gives the end of the region.
  std::optional<Addr> InstructionAt(uint64_t pc) const;
  // Targets of the XALT at `instruction` when it was translated.
  uint32_t AltTargetCount(Addr instruction) const;
  // The opcode the instruction had before its word became a native address.
  uint32_t OpcodeAt(Addr instruction) const;
  // After a fault at `instruction`, with the host registers as the fault
  // left them (rax..r15, the low dwords of xmm0-15), writes out the stack
  // slots and operand words its loop region keeps in registers.
  void WriteOutHomes(Addr instruction, const uint64_t* regs, const uint32_t* xmm) const;
  // After a fault at `pc` in this code, writes out the operand words that
  // live in registers for the whole run.
  void WriteOutImageHomes(uint64_t pc, const uint64_t* regs) const;
  // Where a run enters this code when it keeps operand words in registers
  // (it goes on at the native address passed along), or 0.
  uint64_t Prologue() const { return prologue_ == 0 ? 0 : uint64_t(code_) + prologue_; }

  // Native lengths in bytes of the templates, computed once per process.
  static uint32_t NativeLength(uint32_t entry);

 private:
  struct HomeRange {  // a loop region's instructions and its homed slots
    Addr first, end;
    std::vector<std::pair<uint32_t, uint8_t>> homes;  // SP distance, register
    std::vector<std::pair<Addr, int>> words;         // operand word, xmm register or -1 - general register
    std::vector<std::tuple<Addr, Addr, Word>> known;  // instruction, operand word, its value there
  };
  struct Decoded {
    Addr at;
    uint8_t op;
    uint32_t words;    // the whole instruction, target list included
    uint32_t targets;  // XALT targets
  };
  void Release();
  int Translate(Addr start, uint32_t length, Mode mode, std::vector<Decoded> decoded, bool replaceOpcodes);

  const VMContext& context_;
  Mode mode_ = Mode::Plain;
  Addr code_ = 0;
  uint32_t size_ = 0;
  Addr start_ = 0;
  uint32_t words_ = 0;
  Addr table_ = 0;
  uint32_t codeEnd_ = 0;                 // offset of the trap after the last instruction
  std::vector<Decoded> decoded_;         // per instruction, ascending
  std::vector<uint32_t> nativeOffsets_;  // per instruction, ascending
  std::vector<std::pair<uint32_t, Addr>> coldRanges_;  // start offset of a stub, its instruction
  uint32_t coldStart_ = 0, coldEnd_ = 0;
  std::vector<HomeRange> homes_;
  std::vector<std::pair<Addr, uint8_t>> imageHomes_;  // operand word, register
  uint32_t prologue_ = 0;
};

}  // namespace tv
