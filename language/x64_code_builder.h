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

// What a run of translated code answers besides the script's own results;
// NativeTranslator names the same values (checked there).
inline constexpr int NativeDeoptimize = 2;
inline constexpr int NativeBadReturn = 3;
inline constexpr int NativeStopped = 4;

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
    int target;          // instruction index, or kExitRoutine
    bool entry = false;  // the target's entry from outside, not its hot code
  };
  struct TableFix {
    bool cold;
    uint32_t field;
  };
  struct ColdFix {  // a hot rel32 field that jumps into the cold code
    uint32_t field;
    uint32_t coldOffset;
  };
  struct BackFix {  // a cold rel32 field that jumps back into the hot code
    uint32_t field;
    uint32_t hotOffset;
  };

  explicit CodeBuilder(const ImageFacts& facts) : facts(facts) {}

  // rel32 jumps to an instruction's code or to the exit routine.
  void Jmp(Assembler& a, int target, bool entry = false) { rel.push_back({&a == &cold, a.JmpRel32(), target, entry}); }
  void Jcc(Assembler& a, Cond c, int target, bool entry = false) {
    rel.push_back({&a == &cold, a.JccRel32(c), target, entry});
  }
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
  std::vector<BackFix> back;
};

// A loop region: a run of instructions without calls, natives, halts,
// returns, alts or SP changes, around a backward jump. Within it the stack
// slots at `homes` and the operand words it patches live in registers (copies
// of slots in xmm registers only where general ones ran out and the loop also
// stores through pointers); they are loaded wherever the region is entered and
// written back wherever it is left (and by the fault handler).
struct Home {
  uint32_t distance;  // the slot is SP minus this
  Reg reg;
};
struct WordHome {  // a patched operand word kept in a register
  Addr word;
  int xmm;  // its low dword, or -1: the word is in `reg`
  Reg reg = RAX;
};
// A fused compare's 0/1 that no register holds: which way its IF went tells
// it, and it is written where the code leaves or something may read it.
struct FollowedWord {
  Addr word;
  size_t compare;              // instruction index of the compare
  int zero;                    // where the branch goes on 0 (instruction index, or -1)
  std::vector<int8_t> value;   // per region instruction: 0, 1, -1 where memory holds it, or:
  static constexpr int8_t kEnteredFromOutside = -2;  // reached only from elsewhere: such ways in go plain
  std::vector<bool> flush;     // per region instruction: stores its value on the way to what follows
  bool flushOne = false, flushZero = false;  // the compare's own ways on that need it stored
};
// From the region's successors (region indexes) and the instructions that
// can neither leave, fault nor read memory: the followed word's values, or
// false when some way cannot tell them.
bool FollowCompare(const std::vector<std::array<int, 2>>& successors, const std::vector<bool>& quiet, int compare,
                   int one, int zero, FollowedWord& w);
struct LoopRegion {
  size_t first, last;  // instruction indexes
  std::vector<Home> homes;
  uint32_t minDistance, maxDistance;
  std::vector<WordHome> words;
  std::vector<FollowedWord> followed;
  bool Holds(Reg r) const;  // a home of a slot or of a word
};

// What a region could keep in registers: each fixed stack slot it names and
// each aligned operand word it patches, with how deep in its loops the
// deepest use lies and how often it is named.
struct RegionCandidate {
  uint32_t key;  // SP distance of a slot, or address of a word
  uint32_t depth, uses;
  bool copy = false;  // a word only ever copied from a slot, whose home serves its readers
};
// How many loops each instruction of a region lies in, from the successors
// of each (region indexes, -1 for none): every jump to an instruction at or
// before its own closes the loop of all that reach it from there.
std::vector<uint32_t> LoopDepths(const std::vector<std::array<int, 2>>& successors);
constexpr int kLeaves = -2;  // a successor outside the region
// The general registers a region may keep values in, best first, less the
// `taken` ones (a mask of 1 << Reg) that the image holds for other values.
std::vector<Reg> RegionRegisters(uint32_t taken);
// Gives the region's deepest candidates the registers, slots before words
// and copies last at the same depth; copies left over go to xmm registers
// where `xmmWords`.
void AssignRegionHomes(LoopRegion& r, std::vector<RegionCandidate> slots, std::vector<RegionCandidate> words,
                       bool xmmWords, uint32_t taken);

// Emits the optimized code of each instruction in order; see
// native_translator.h for what it assumes.
class OptimizingEmitter {
 public:
  explicit OptimizingEmitter(CodeBuilder& builder);
  // Emits instruction i, starting with any code that only its predecessor's
  // fall-through runs; *hot is where jumps from inside its block land.
  // Returns the cold offset of its entry stub (for jumps from elsewhere) or
  // -1 when its hot code is that entry.
  int32_t Emit(size_t i, uint32_t* hot);
  std::vector<LoopRegion> regions;
  // Which instruction each piece of cold code belongs to: cold offset and
  // instruction index, ascending.
  std::vector<std::pair<uint32_t, size_t>> coldOwners;
  // Operand words of recursive functions that live in a register wherever
  // the image's code runs (x64_call_path.cpp).
  struct ImageHome {
    Addr word;
    Reg reg;
  };
  std::vector<ImageHome> imageHomes;
  std::vector<bool> functionStarts;  // per instruction: where calls go (and the first)
  void StoreImageHomes(Assembler& a) const;
  void LoadImageHomes(Assembler& a) const;
  // Where the run enters an image with such words, in the hot code: loads
  // them and goes on at the native address in rsi. Returns its offset.
  uint32_t EmitPrologue();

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
  void CheckedStore(Mem target, Value src, bool increment, bool decrement);
  void GuardedLoad(Reg dst, Mem source);
  Reg ReadSlot(int n, Reg dst);          // stack operand n: its home, or dst loaded
  void WriteSlot(int n, Reg src, Reg scratch);  // a read that may see a home's slot
  void WindowCheck(Assembler& a, Mem target);  // leaves jb pending: hit
  bool OwnData(Mem m) const;             // a fixed address in the image's own block, past its instructions
  bool OwnDataTest(Mem m);               // the same for a computed one: a compare, below when so
  void LoadHomes(Assembler& a);
  void StoreHomes(Assembler& a, int target = -1);  // target: where a jump out goes
  void EnterRegion(Assembler& a);        // checks the slots, loads the homes
  int HomeOf(int n) const;               // the home of stack operand n, or -1
  const WordHome* WordHomeOf(Addr word) const;  // the home of an operand word, or null
  Reg Dest(int n) const;                 // where a one-instruction result for destination n goes
  bool IsHome(Reg r) const;
  void Go(int target);                   // jmp from hot code
  void GoIf(Cond c, int target);         // jcc from hot code
  bool Inside(int target) const;
  void FindRegions();
  void FindImageHomes();
  int ImageHomeOf(Addr word) const;      // its register, or -1
  bool ImageHomeReg(Reg r) const;
  uint32_t ImageHomeMask() const;       // 1 << each register an image-wide home takes
  bool TouchesImageHome(Addr a, uint32_t bytes) const;
  void LoadOperandWord(Assembler& a, Reg dst, Addr word);
  bool DropStaysBelowTop(uint32_t bytes) const;
  void StackSoundOrGo(uint32_t coldOffset);
  uint32_t LeaveForPlain(Addr ip);
  void FindRedundantPolls();
  bool FusesWithNext() const;
  bool FusesAt(size_t compare) const;
  int JumpAfterIf() const;
  int JumpAfterIfAt(size_t compare) const;
  void FollowCompares(LoopRegion& r, const std::vector<std::array<int, 2>>& successors);
  bool Quiet(size_t k, const LoopRegion& r) const;
  const FollowedWord* Followed(Addr word) const;
  Addr CompareWord(size_t compare, const LoopRegion& r) const;
  void Flush(size_t from);               // followed words the way on from `from` needs in memory
  // GoIf, storing `value` into `word` first on the way when `flush`.
  void BranchOn(Cond c, int target, bool flush, Addr word, uint32_t value);
  void ColdGo(int target);               // cold jmp, writing out when it leaves the region
  void Forward(Addr slot, Reg src);
  bool HomeKeptUntil(int owner) const;
  void DropCallerSaved();
  void Trap(Cond c);                     // conditional jump to a cold ud2
  void Poll();                           // a cold ud1 when a stop was requested
  void Plain();                          // this instruction from its template
  uint32_t ColdHere();                   // the cold offset, owned by this instruction
  // Cold code that goes to the bytecode address in eax; `returned`: reached
  // by a host return, the returning instruction's address in edi.
  uint32_t ColdDispatch(bool returned = false);
  void JumpTo(Addr target);              // to a target word's instruction, or through the table
  void Body(size_t i);
  bool Copyable(size_t k) const;
  void JumpOrCopy(size_t jump, int depth);  // the jump at `jump`, or its target's code in place

  CodeBuilder& b_;
  Assembler& a_;
  const ImageFacts& f_;
  std::vector<uint64_t> patched_;        // per word of the region
  std::vector<bool> blockStart_;
  std::vector<int> regionOf_;            // per instruction, or -1
  const LoopRegion* region_ = nullptr;   // of the instruction being emitted
  Addr ownEnd_ = 0;                      // end of the image's own block
  std::vector<bool> quietJump_;          // backward jumps another jump's poll covers
  size_t fused_ = SIZE_MAX;              // the IF that branched with its compare
  std::array<Addr, 16> held_{};          // slot whose value each register holds, 0 = none
  size_t i_ = 0;
  Addr at_ = 0, next_ = 0;
};

}  // namespace tv::x64
