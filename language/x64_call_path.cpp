// Operand words that live in a register for the whole run of an image.
//
// In a recursive function every call writes the same few operand words,
// and the next call overwrites them before anything could read them. Such a
// word gets a register that *is* the word while the image's code runs: it
// is loaded where the run enters the image and written out wherever memory
// may be looked at: at the exit routine (every way out of the run), before
// native calls (which may read any script memory, and may write it, so the
// registers are loaded again after them), before computed loads that may
// touch the image, before a computed store into the image leaves the run,
// and by the fault handler from the signal context.
#include <algorithm>

#include "language/opcodes.h"
#include "language/x64_code_builder.h"

namespace tv::x64 {

namespace {

// Script memory starts at 1 MiB or above, so SP minus less than that cannot
// wrap.
constexpr uint32_t kLowestAddress = 1u << 20;

// Registers for image-wide homes, taken from the end of what the pool and
// the loop regions prefer.
constexpr Reg kImageHomeRegs[] = {R14, R11, R10, R9, R8, RSI, RBP, R13, R12};
// Where the image also loops, the regions and the pool keep three.
constexpr size_t kImageHomesBesideLoops = 6;

}  // namespace

void OptimizingEmitter::FindImageHomes() {
  const size_t count = f_.instructions.size();
  auto stable = [&](size_t k, int n, int* target) {
    Addr w = f_.instructions[k].at + 4 * n;
    if (Patched(w)) return false;
    *target = f_.IndexAt(Constant(w));
    return *target >= 0;
  };
  // Functions begin where calls go; a function that calls its own start is
  // recursive.
  std::vector<bool>& starts = functionStarts;
  starts.assign(count, false);
  std::vector<bool> recursive(count, false);
  if (count > 0) starts[0] = true;
  bool loops = false;
  for (size_t k = 0; k < count; ++k) {
    int t;
    const Op op = static_cast<Op>(f_.instructions[k].op);
    if (op == Op::CALL && stable(k, 1, &t)) starts[t] = true;
    if ((op == Op::JMP && stable(k, 1, &t)) || (op == Op::IF && stable(k, 2, &t))) loops |= t <= static_cast<int>(k);
  }
  size_t start = 0;
  for (size_t k = 0; k < count; ++k) {
    if (starts[k]) start = k;
    int t;
    if (f_.instructions[k].op == Code(Op::CALL) && stable(k, 1, &t) && static_cast<size_t>(t) == start) {
      recursive[start] = true;
    }
  }
  // Words that plain templates read, or that fixed stores reach only in
  // part, stay in memory. RET, whose word lies outside the image, gets a
  // register only where no load or store could reach it: none through a
  // computed address, nor a fixed one outside the image and its data.
  std::vector<bool> excluded(f_.length / 4 + 2, false);  // per word of the image, and one past it
  auto exclude = [&](Addr w) {
    if (w - f_.start < f_.length + 4) excluded[(w - f_.start) / 4] = true;
  };
  bool reachesOut = false;
  for (size_t k = 0; k < count; ++k) {
    const Instruction& x = f_.instructions[k];
    const OpcodeInfo& info = kOpcodes[x.op];
    const Op op = static_cast<Op>(x.op);
    int t;
    const bool plain = op == Op::XALT || (op == Op::IF && !stable(k, 2, &t)) ||
                       ((op == Op::JMP || op == Op::CALL) && !stable(k, 1, &t));
    if (plain) {
      for (uint32_t w = 1; w < x.words; ++w) exclude(x.at + 4 * w);
    }
    reachesOut |= op == Op::MOVMM || op == Op::MOVMMM || op == Op::MOVMSM;
    for (int o = 0; o < info.operands; ++o) {
      const Addr w = x.at + 4 * (o + 1);
      const OperandKind kind = info.kinds[o];
      if (op == Op::CALLUF && o == 1) continue;  // the argument block is the native's to read
      if (kind == OperandKind::O) reachesOut |= Patched(w) || Constant(w) > f_.stackSpan;
      if (kind != OperandKind::A && kind != OperandKind::D) continue;
      if (Patched(w)) {
        reachesOut = true;
        continue;
      }
      const Addr d = Constant(w);
      reachesOut |= !f_.InRegion(d, 4) && !OwnData(Mem::Abs(d));
      if (kind == OperandKind::D && (d & 3) != 0) exclude(d & ~3u), exclude((d & ~3u) + 4);
    }
  }
  // RET first: each call writes it once and its caller reads it. Then the
  // words in order, those a compare hands straight to its IF last: they
  // are written anyway, as a register or as a word.
  std::vector<Addr> words, late;
  bool inRecursive = false;
  for (size_t k = 0; k < count; ++k) {
    if (starts[k]) inRecursive = recursive[k];
    if (!inRecursive) continue;
    const Instruction& x = f_.instructions[k];
    const OpcodeInfo& info = kOpcodes[x.op];
    if ((x.op == Code(Op::RETURNNUM) || x.op == Code(Op::MOVRETNUM)) && !reachesOut &&
        (words.empty() || words[0] != f_.ret)) {
      words.insert(words.begin(), f_.ret);
    }
    const bool toIf = x.op >= Code(Op::CMPBE) && k + 1 < count && f_.instructions[k + 1].op == Code(Op::IF) &&
                      !Patched(x.at + 12) && Constant(x.at + 12) == f_.instructions[k + 1].at + 4;
    for (int o = 0; o < info.operands; ++o) {
      Addr w = x.at + 4 * (o + 1);
      if (info.kinds[o] != OperandKind::D || Patched(w)) continue;
      Addr d = Constant(w);
      if (!f_.InRegion(d, 4) || (d & 3) != 0 || f_.IndexAt(d) >= 0 || excluded[(d - f_.start) / 4]) continue;
      exclude(d);  // taken once
      (toIf ? late : words).push_back(d);
    }
  }
  words.insert(words.end(), late.begin(), late.end());
  const size_t room = loops ? kImageHomesBesideLoops : std::size(kImageHomeRegs);
  for (size_t h = 0; h < words.size() && h < room; ++h) imageHomes.push_back({words[h], kImageHomeRegs[h]});
}

int OptimizingEmitter::ImageHomeOf(Addr word) const {
  for (const ImageHome& h : imageHomes) {
    if (h.word == word) return h.reg;
  }
  return -1;
}

bool OptimizingEmitter::ImageHomeReg(Reg r) const { return (ImageHomeMask() >> r) & 1; }

uint32_t OptimizingEmitter::ImageHomeMask() const {
  uint32_t mask = 0;
  for (const ImageHome& h : imageHomes) mask |= 1u << h.reg;
  return mask;
}

bool OptimizingEmitter::TouchesImageHome(Addr a, uint32_t bytes) const {
  for (const ImageHome& h : imageHomes) {
    if (uint64_t(a) + bytes > h.word && a < uint64_t(h.word) + 4) return true;
  }
  return false;
}

void OptimizingEmitter::StoreImageHomes(Assembler& a) const {
  for (const ImageHome& h : imageHomes) a.Mov(Mem::Abs(h.word), h.reg);
}

void OptimizingEmitter::LoadImageHomes(Assembler& a) const {
  for (const ImageHome& h : imageHomes) a.Mov(h.reg, Mem::Abs(h.word));
}

// Code of an image with such words runs only with SP inside the stack and
// the stack's top at the start of its guard page, so no push or call can
// take SP past the top without faulting, nor a pop below the bottom: a
// SUBSP by a small constant then needs only the lower check. The prologue
// and every native call check this; where it does not hold the image goes
// on in the plain translation.
bool OptimizingEmitter::DropStaysBelowTop(uint32_t bytes) const {
  return !imageHomes.empty() && bytes < kLowestAddress;
}

// Jumps to the cold code at `coldOffset` unless SP is inside the stack and
// the stack ends at a page boundary.
void OptimizingEmitter::StackSoundOrGo(uint32_t coldOffset) {
  a_.Alu(kCmp, RBX, Mem::Abs(f_.stackLow));
  b_.JccCold(kBelow, coldOffset);
  a_.Alu(kCmp, RBX, Mem::Abs(f_.stackHigh));
  b_.JccCold(kAbove, coldOffset);
  a_.Mov(RDI, Mem::Abs(f_.stackHigh));
  a_.AluImm(kAnd, RDI, ScriptMemory::kPageSize - 1);
  b_.JccCold(kNotEqual, coldOffset);
}

// Cold code that leaves the run with IP at `ip` (0: where it is) and this
// image named, so that it goes on in the plain translation.
uint32_t OptimizingEmitter::LeaveForPlain(Addr ip) {
  const uint32_t at = ColdHere();
  b_.cold.MovImm(Mem::Abs(f_.patchedAt), f_.start);
  if (ip != 0) b_.cold.MovImm(Mem::Abs(f_.ip), ip);
  b_.cold.MovImm(RAX, static_cast<uint32_t>(NativeDeoptimize));
  b_.Jmp(b_.cold, CodeBuilder::kExitRoutine);
  return at;
}

uint32_t OptimizingEmitter::EmitPrologue() {
  const uint32_t at = a_.Size();
  const uint32_t cold = LeaveForPlain(0);  // IP is where the run resumes
  a_.Mov64(RAX, RSI);
  LoadImageHomes(a_);
  StackSoundOrGo(cold);
  a_.JmpReg(RAX);
  return at;
}

// The value of an operand word, wherever it lives.
void OptimizingEmitter::LoadOperandWord(Assembler& a, Reg dst, Addr word) {
  if (int h = ImageHomeOf(word); h >= 0) {
    a.Mov(dst, static_cast<Reg>(h));
  } else {
    a.Mov(dst, Mem::Abs(word));
  }
}

}  // namespace tv::x64
