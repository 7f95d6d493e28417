// What the translator's emitters share while one image is translated: the
// instructions, the addresses the code names, the hot and cold code buffers
// and the fix-ups that wait for the final layout.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "language/script_memory.h"
#include "language/x64_assembler.h"

namespace tv::x64 {

struct Instruction {
  Addr at;
  uint8_t op;
  uint32_t words;    // the whole instruction, target list included
  uint32_t targets;  // XALT targets
};

struct ImageFacts {
  Addr start;
  uint32_t length;
  std::vector<Instruction> instructions;
  Addr ip, sp, ret, stackLow, stackHigh;  // addresses of the context's words
  uint32_t stackSpan;                     // bytes of the context's stack
  Addr stubBase;
  uint32_t stubSpan;
  Addr stopFlag;
  Addr guardLow, guardSpan, patchedAt;

  bool InRegion(Addr a, uint32_t bytes = 1) const {
    return uint64_t(a) + bytes > start && a < uint64_t(start) + length;
  }
  // Index of the instruction that starts at `a`, or -1.
  int IndexAt(Addr a) const;
  // Index of the instruction whose words hold `a`, or -1.
  int IndexHolding(Addr a) const;
};

class CodeBuilder {
 public:
  static constexpr int kExitRoutine = -1;

  struct RelFix {
    bool cold;
    uint32_t field;
    int target;  // instruction index, or kExitRoutine
  };
  struct TableFix {
    bool cold;
    uint32_t field;
  };
  struct ColdFix {  // a hot rel32 field that jumps into the cold code
    uint32_t field;
    uint32_t coldOffset;
  };

  explicit CodeBuilder(const ImageFacts& facts) : facts(facts) {}

  // rel32 jumps to an instruction's code or to the exit routine.
  void Jmp(Assembler& a, int target) { rel.push_back({&a == &cold, a.JmpRel32(), target}); }
  void Jcc(Assembler& a, Cond c, int target) { rel.push_back({&a == &cold, a.JccRel32(c), target}); }
  // A hot conditional jump to what the cold code holds at `coldOffset`.
  void JccCold(Cond c, uint32_t coldOffset) { toCold.push_back({hot.JccRel32(c), coldOffset}); }

  // Expands a template into the hot code. `at` is the instruction, `next` the
  // word after it.
  void EmitTemplate(const uint16_t* units, Addr at, Addr next, uint32_t targets);

  // Leaves the run with `result` and IP at `next`, from cold code.
  void ColdExit(Addr next, uint32_t result);

  const ImageFacts& facts;
  Assembler hot, cold;
  std::vector<RelFix> rel;
  std::vector<TableFix> table;
  std::vector<ColdFix> toCold;
};

// Emits the optimized code of each instruction in order; see
// native_translator.h for what it assumes.
class OptimizingEmitter {
 public:
  explicit OptimizingEmitter(CodeBuilder& builder);
  // Emits instruction i; returns the cold offset of its reload stub (the
  // entry for jumps from elsewhere) or -1 when its hot code is that entry.
  int32_t Emit(size_t i);
  // Which instruction each piece of cold code belongs to: cold offset and
  // instruction index, ascending.
  std::vector<std::pair<uint32_t, size_t>> coldOwners;

 private:
  struct Value {
    bool imm;
    uint32_t value;
    Reg reg;
  };

  bool Patched(Addr word) const;
  uint32_t Constant(Addr word) const { return static_cast<uint32_t>(LoadWord(word)); }
  Value Operand(int n, Reg scratch);
  Reg InRegister(Value v, Reg scratch);
  Mem Address(int n, Reg scratch);       // the word an address operand names
  Mem Stack(int n, Reg scratch, bool* dynamic);
  void StoreResult(int n, Reg src);      // through destination operand n
  void CheckedStore(Mem target, Reg src, bool increment, bool decrement);
  void Forward(Addr slot, Reg src);
  void DropCallerSaved();
  void Trap(Cond c);                     // conditional jump to a cold ud2
  void Poll();                           // a cold ud1 when a stop was requested
  void Plain();                          // this instruction from its template
  uint32_t ColdHere();                   // the cold offset, owned by this instruction
  uint32_t ColdDispatch();               // cold code that goes to the bytecode address in eax
  void JumpTo(Addr target);              // to a target word's instruction, or through the table

  CodeBuilder& b_;
  Assembler& a_;
  const ImageFacts& f_;
  std::vector<uint64_t> patched_;        // per word of the region
  std::vector<bool> blockStart_;
  std::array<Addr, 16> held_{};          // slot whose value each register holds, 0 = none
  size_t i_ = 0;
  Addr at_ = 0, next_ = 0;
};

}  // namespace tv::x64
