#include "language/x64_code_builder.h"

#include <algorithm>

#include "language/native_functions.h"
#include "language/opcodes.h"
#include "language/x64_templates.h"

namespace tv::x64 {

int ImageFacts::IndexAt(Addr a) const {
  auto it = std::lower_bound(instructions.begin(), instructions.end(), a,
                             [](const Instruction& x, Addr v) { return x.at < v; });
  return it != instructions.end() && it->at == a ? static_cast<int>(it - instructions.begin()) : -1;
}

int ImageFacts::IndexHolding(Addr a) const {
  auto it = std::upper_bound(instructions.begin(), instructions.end(), a,
                             [](Addr v, const Instruction& x) { return v < x.at; });
  if (it == instructions.begin()) return -1;
  --it;
  return a < it->at + 4 * it->words ? static_cast<int>(it - instructions.begin()) : -1;
}

void CodeBuilder::EmitTemplate(const uint16_t* t, Addr at, Addr next, uint32_t targets) {
  for (; *t != kEnd; ++t) {
    uint16_t u = *t;
    if (u < 0x100) {
      hot.Byte(static_cast<uint8_t>(u));
      continue;
    }
    uint32_t n = u & 0xFF;
    switch (u & 0xFF00) {
      case 0xFD00: hot.Dword(at + 4 * n); continue;
      case 0xFE00: hot.Dword(next + 4 * n); continue;
      case 0xFB00: hot.Dword(static_cast<uint32_t>(LoadWord(at + 4 * n))); continue;
      case 0xFC00: {
        int target = facts.IndexAt(static_cast<Addr>(LoadWord(at + 4 * n)));
        uint32_t field = hot.Size();
        hot.Dword(0);  // 0 falls through to the checked path
        if (target >= 0) rel.push_back({false, field, target});
        continue;
      }
      default: break;
    }
    switch (u) {
      case kIp: hot.Dword(facts.ip); break;
      case kSp: hot.Dword(facts.sp); break;
      case kRet: hot.Dword(facts.ret); break;
      case kStackLow: hot.Dword(facts.stackLow); break;
      case kStackHigh: hot.Dword(facts.stackHigh); break;
      case kImageStart: hot.Dword(facts.start); break;
      case kImageWords: hot.Dword(facts.length / 4); break;
      case kJumpTable:
        table.push_back({false, hot.Size()});
        hot.Dword(0);
        break;
      case kStubBase: hot.Dword(facts.stubBase); break;
      case kStubSpan: hot.Dword(facts.stubSpan); break;
      case kStopFlag: hot.Dword(facts.stopFlag); break;
      case kTargetCount: hot.Dword(targets); break;
      case kExit:
        rel.push_back({false, hot.Size(), kExitRoutine});
        hot.Dword(0);
        break;
      default: hot.Dword(0); break;
    }
  }
}

void CodeBuilder::ColdExit(Addr next, uint32_t result) {
  cold.MovImm(Mem::Abs(facts.ip), next);
  cold.MovImm(RAX, result);
  Jmp(cold, kExitRoutine);
}

// ---------------------------------------------------------------------------

namespace {

// Registers that carry operand values; the first five survive native calls.
constexpr Reg kPool[] = {R12, R13, RBP, RSI, R8, R9, R10, R11};
// Registers that may hold an operand word's value: the pool, and the homes
// (which the pool shares but for r14), where a slot was copied into a word.
constexpr Reg kHolders[] = {R12, R13, RBP, RSI, R8, R9, R10, R11, R14};
// Script calls become host calls while the host stack below r15 has room
// for them; deeper ones are plain jumps.
constexpr int32_t kHostCallRoom = 64 * 1024;
constexpr bool CallerSaved(Reg r) { return r == RSI || (r >= R8 && r <= R11); }

// Multiplier and shift that turn a signed division by a constant d >= 2
// into a multiplication (the classic derivation).
struct Magic {
  uint32_t multiplier;
  int shift;
};
Magic SignedMagic(uint32_t d) {
  const uint32_t two31 = 0x80000000u;
  uint32_t t = two31 + (d >> 31);
  uint32_t anc = t - 1 - t % d;
  int p = 31;
  uint32_t q1 = two31 / anc, r1 = two31 - q1 * anc, q2 = two31 / d, r2 = two31 - q2 * d, delta;
  do {
    ++p;
    q1 *= 2;
    r1 *= 2;
    if (r1 >= anc) ++q1, r1 -= anc;
    q2 *= 2;
    r2 *= 2;
    if (r2 >= d) ++q2, r2 -= d;
    delta = d - r2;
  } while (q1 < delta || (q1 == delta && r1 == 0));
  return {q2 + 1, p - 32};
}

bool EndsBlock(uint8_t op) {
  switch (static_cast<Op>(op)) {
    case Op::HALT: case Op::RETURN: case Op::RETURNNUM: case Op::CALL: case Op::JMP: case Op::XALT:
      return true;
    default:
      return false;
  }
}

}  // namespace

OptimizingEmitter::OptimizingEmitter(CodeBuilder& builder) : b_(builder), a_(builder.hot), f_(builder.facts) {
  const uint32_t words = f_.length / 4;
  patched_.assign(words / 64 + 1, 0);
  blockStart_.assign(f_.instructions.size(), false);
  auto markPatched = [&](Addr w) {
    if (w - f_.start < f_.length) {
      uint32_t word = (w - f_.start) / 4;
      patched_[word / 64] |= uint64_t(1) << (word % 64);
      if ((w & 3) != 0 && word + 1 < words) patched_[(word + 1) / 64] |= uint64_t(1) << ((word + 1) % 64);
    }
  };
  auto markTarget = [&](Addr t) {
    int k = f_.IndexAt(t);
    if (k >= 0) blockStart_[k] = true;
  };
  // Every word some instruction writes is a run-time value; every other
  // operand word is read once, now.
  for (const Instruction& x : f_.instructions) {
    const OpcodeInfo& info = kOpcodes[x.op];
    for (int n = 0; n < info.operands; ++n) {
      if (info.kinds[n] == OperandKind::D) markPatched(static_cast<Addr>(LoadWord(x.at + 4 * (n + 1))));
    }
  }
  for (size_t k = 0; k < f_.instructions.size(); ++k) {
    const Instruction& x = f_.instructions[k];
    const OpcodeInfo& info = kOpcodes[x.op];
    if (k == 0 || EndsBlock(f_.instructions[k - 1].op)) blockStart_[k] = true;
    for (int n = 0; n < info.operands; ++n) {
      if (info.kinds[n] == OperandKind::T) markTarget(static_cast<Addr>(LoadWord(x.at + 4 * (n + 1))));
    }
    for (uint32_t t = 0; t < x.targets; ++t) markTarget(static_cast<Addr>(LoadWord(x.at + 8 + 4 * t)));
  }
  uint32_t own = ScriptMemory::Instance().SizeOf(f_.start);
  ownEnd_ = static_cast<Addr>(f_.start + std::max(own, f_.length));
  FindImageHomes();
  FindRegions();
  FindRedundantPolls();
}

// Where a backward jump lands on straight code that runs into another
// backward jump, that one's poll serves the cycle. The jumps so skipped form
// chains that strictly descend, so each ends at a jump that polls.
void OptimizingEmitter::FindRedundantPolls() {
  const size_t count = f_.instructions.size();
  quietJump_.assign(count, false);
  auto jumpTarget = [&](size_t k) {
    const Instruction& x = f_.instructions[k];
    if (x.op != Code(Op::JMP) || Patched(x.at + 4)) return -1;
    return f_.IndexAt(Constant(x.at + 4));
  };
  auto backward = [&](int k) { int t = jumpTarget(k); return t >= 0 && t <= k; };
  // The first jump straight code from t runs into, or -1.
  auto reach = [&](int t) {
    for (size_t k = static_cast<size_t>(t); k < count; ++k) {
      switch (static_cast<Op>(f_.instructions[k].op)) {
        case Op::JMP: return static_cast<int>(k);
        case Op::IF: case Op::XALT: case Op::CALL: case Op::CALLUF: case Op::RETURN: case Op::RETURNNUM:
        case Op::HALT:
          return -1;
        default: break;
      }
    }
    return -1;
  };
  for (size_t k = 0; k < count; ++k) {
    if (!backward(static_cast<int>(k))) continue;
    int c = reach(jumpTarget(k));
    quietJump_[k] = c >= 0 && c != static_cast<int>(k) && backward(c);
  }
}

// A compare whose result only the next instruction, an IF, tests: the IF
// branches on the compare's flags (the word is still written).
bool OptimizingEmitter::FusesWithNext() const { return FusesAt(i_); }

bool OptimizingEmitter::FusesAt(size_t c) const {
  const size_t k = c + 1;
  if (k >= f_.instructions.size() || blockStart_[k] || regionOf_[k] != regionOf_[c]) return false;
  const Instruction& branch = f_.instructions[k];
  const Addr word = f_.instructions[c].at + 12;
  if (branch.op != Code(Op::IF) || Patched(word) || Constant(word) != branch.at + 4) return false;
  if (Patched(branch.at + 8)) return false;
  int target = f_.IndexAt(Constant(branch.at + 8));
  return target > static_cast<int>(k);  // forward: no poll between
}

// The target of a forward JMP right after the fused IF, in the same region,
// or -1.
int OptimizingEmitter::JumpAfterIf() const { return JumpAfterIfAt(i_); }

int OptimizingEmitter::JumpAfterIfAt(size_t c) const {
  const size_t k = c + 2;
  if (k >= f_.instructions.size() || regionOf_[k] != regionOf_[c]) return -1;
  const Instruction& jump = f_.instructions[k];
  if (jump.op != Code(Op::JMP) || Patched(jump.at + 4)) return -1;
  int target = f_.IndexAt(Constant(jump.at + 4));
  return target > static_cast<int>(k) ? target : -1;  // forward: no poll
}

void OptimizingEmitter::ColdGo(int target) {
  if (region_ != nullptr && !Inside(target)) StoreHomes(b_.cold, target);
  b_.Jmp(b_.cold, target, !Inside(target) && target >= 0 && regionOf_[target] >= 0);
}

// Loop regions: maximal runs of instructions that keep SP and control to
// themselves, holding a backward jump, and whose fixed stack slots are worth
// registers.
void OptimizingEmitter::FindRegions() {
  const size_t count = f_.instructions.size();
  regionOf_.assign(count, -1);
  auto target = [&](size_t k, int n) {
    Addr w = f_.instructions[k].at + 4 * n;
    return Patched(w) ? -1 : f_.IndexAt(Constant(w));
  };
  auto eligible = [&](size_t k) {
    switch (static_cast<Op>(f_.instructions[k].op)) {
      case Op::IF: return target(k, 2) >= 0;
      case Op::JMP: return target(k, 1) >= 0;
      case Op::MOVRETNUM: case Op::ADD: case Op::SUB: case Op::MUL: case Op::DIV: case Op::MOD: case Op::MOD2:
      case Op::AND: case Op::OR: case Op::XOR: case Op::CPL: case Op::NOT: case Op::SHR: case Op::SHL:
      case Op::INC: case Op::DEC: case Op::INCS: case Op::DECS: case Op::MOV: case Op::MOVM: case Op::MOVMM:
      case Op::MOVS: case Op::MOVSM: case Op::MOVMS: case Op::MOVSS: case Op::MOVMSM: case Op::MOVMMM:
      case Op::CMPBE: case Op::CMPLE: case Op::CMPAB: case Op::CMPME: case Op::CMPEQ: case Op::CMPNE:
        return true;
      default:
        return false;
    }
  };
  for (size_t s = 0; s < count;) {
    if (!eligible(s)) {
      ++s;
      continue;
    }
    size_t e = s;
    while (e + 1 < count && eligible(e + 1)) ++e;
    // How many of the region's loops each instruction lies in.
    bool loops = false;
    std::vector<std::array<int, 2>> successors(e - s + 1, {-1, -1});
    for (size_t k = s; k <= e; ++k) {
      const bool jump = f_.instructions[k].op == Code(Op::JMP);
      int n = f_.instructions[k].op == Code(Op::IF) ? 2 : jump ? 1 : 0;
      int t = n > 0 ? target(k, n) : -1;
      if (!jump) successors[k - s][0] = k < e ? static_cast<int>(k + 1 - s) : kLeaves;
      if (n > 0 && (t < static_cast<int>(s) || t > static_cast<int>(e))) successors[k - s][1] = kLeaves;
      if (t < static_cast<int>(s) || t > static_cast<int>(e)) continue;
      successors[k - s][1] = t - static_cast<int>(s);
      loops |= t <= static_cast<int>(k);
    }
    const std::vector<uint32_t> depth = LoopDepths(successors);
    // The fixed stack slots it names, and the aligned operand words its
    // fixed destinations patch.
    std::vector<RegionCandidate> slots, written;
    auto note = [](std::vector<RegionCandidate>& list, uint32_t key, uint32_t d, bool copy) {
      auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.key == key; });
      if (it == list.end()) {
        list.push_back({key, d, 1, copy});
      } else {
        it->depth = std::max(it->depth, d);
        ++it->uses;
        it->copy &= copy;
      }
    };
    // Moving a value into an xmm register costs about what a store does but
    // goes one a cycle, while stores only crowd the store buffer where the
    // loop also stores through pointers, which may miss the cache. So words
    // get xmm homes only in such loops.
    bool pointerStores = false;
    for (size_t k = s; k <= e; ++k) {
      const Instruction& x = f_.instructions[k];
      const OpcodeInfo& info = kOpcodes[x.op];
      pointerStores |= x.op == Code(Op::MOVMM) || x.op == Code(Op::INC) || x.op == Code(Op::DEC);
      for (int o = 0; o < info.operands; ++o) {
        Addr w = x.at + 4 * (o + 1);
        if (Patched(w)) {
          pointerStores |= info.kinds[o] == OperandKind::D;
          continue;
        }
        uint32_t d = Constant(w);
        if (info.kinds[o] == OperandKind::O && d >= 4 && d <= f_.stackSpan && (d & 3) == 0) {
          note(slots, d, depth[k - s], false);
        }
        if (info.kinds[o] == OperandKind::D && f_.InRegion(d, 4) && (d & 3) == 0 && f_.IndexAt(d) < 0 &&
            ImageHomeOf(d) < 0) {
          note(written, d, depth[k - s], x.op == Code(Op::MOVSM));
        }
      }
    }
    if (loops && !slots.empty()) {
      LoopRegion r{s, e, {}, UINT32_MAX, 0, {}, {}};
      for (size_t c = s; c <= e; ++c) {  // followed, not held
        const Addr word = CompareWord(c, r);
        std::erase_if(written, [&](const RegionCandidate& w) { return word != 0 && w.key == word; });
      }
      AssignRegionHomes(r, std::move(slots), std::move(written), pointerStores, ImageHomeMask());
      FollowCompares(r, successors);
      for (size_t k = s; k <= e; ++k) regionOf_[k] = static_cast<int>(regions.size());
      regions.push_back(std::move(r));
    }
    s = e + 1;
  }
}

bool OptimizingEmitter::Inside(int target) const {
  return region_ != nullptr && target >= 0 && regionOf_[target] >= 0 && &regions[regionOf_[target]] == region_;
}

int OptimizingEmitter::HomeOf(int n) const {
  if (region_ == nullptr) return -1;
  Addr w = at_ + 4 * n;
  if (Patched(w)) return -1;
  uint32_t d = Constant(w);
  for (const Home& h : region_->homes) {
    if (h.distance == d) return h.reg;
  }
  return -1;
}

bool OptimizingEmitter::IsHome(Reg r) const {
  if (region_ == nullptr) return false;
  for (const Home& h : region_->homes) {
    if (h.reg == r) return true;
  }
  return false;
}

void OptimizingEmitter::LoadHomes(Assembler& a) {
  for (const Home& h : region_->homes) a.Mov(h.reg, Mem::At(RBX, -static_cast<int32_t>(h.distance)));
  for (const WordHome& h : region_->words) {
    if (h.xmm < 0) {
      a.Mov(h.reg, Mem::Abs(h.word));
    } else {
      a.MovdToXmm(h.xmm, Mem::Abs(h.word));
    }
  }
}

void OptimizingEmitter::StoreHomes(Assembler& a, int target) {
  for (const FollowedWord& w : region_->followed) {
    int value = w.value[i_ - region_->first];
    if (i_ == w.compare) value = target == w.zero ? 0 : 1;  // the branch just taken
    if (value >= 0) a.MovImm(Mem::Abs(w.word), static_cast<uint32_t>(value));
  }
  for (const Home& h : region_->homes) a.Mov(Mem::At(RBX, -static_cast<int32_t>(h.distance)), h.reg);
  for (const WordHome& h : region_->words) {
    if (h.xmm < 0) {
      a.Mov(Mem::Abs(h.word), h.reg);
    } else {
      a.MovdFromXmm(Mem::Abs(h.word), h.xmm);
    }
  }
}

const WordHome* OptimizingEmitter::WordHomeOf(Addr word) const {
  if (region_ == nullptr) return nullptr;
  for (const WordHome& h : region_->words) {
    if (h.word == word) return &h;
  }
  return nullptr;
}

// The homes' slots must lie in the stack, or the loads could fault where
// the script does not; when they do not, the plain code runs the region.
void OptimizingEmitter::EnterRegion(Assembler& a) {
  Assembler::Label ok, plain;
  a.Alu(kCmp, RBX, Mem::Abs(f_.stackHigh));
  a.Jcc(kAbove, plain);
  a.Lea(RDI, Mem::At(RBX, -static_cast<int32_t>(region_->maxDistance)));
  a.Alu(kCmp, RDI, Mem::Abs(f_.stackLow));
  a.Jcc(kBelow, plain);
  a.Alu(kCmp, RDI, RBX);
  a.Jcc(kBelowEqual, ok);
  a.Bind(plain);
  a.MovImm(Mem::Abs(f_.patchedAt), f_.start);  // names this image: it goes plain
  a.MovImm(Mem::Abs(f_.ip), at_);
  a.MovImm(RAX, static_cast<uint32_t>(NativeDeoptimize));
  b_.Jmp(a, CodeBuilder::kExitRoutine);
  a.Bind(ok);
  for (const FollowedWord& w : region_->followed) {
    // A way in where the branches tell the word: memory must agree.
    const int value = w.value[i_ - region_->first];
    if (value == FollowedWord::kEnteredFromOutside) {
      a.Jmp(plain);
    } else if (value >= 0) {
      a.AluImm(kCmp, Mem::Abs(w.word), static_cast<uint32_t>(value));
      a.Jcc(kNotEqual, plain);
    }
  }
  LoadHomes(a);
}

bool OptimizingEmitter::OwnData(Mem m) const {
  return m.absolute && static_cast<uint32_t>(m.disp) >= f_.start + f_.length &&
         static_cast<uint32_t>(m.disp) + 4 <= ownEnd_;
}

// In a loop region, for a computed address: edi = address - start of the own
// data, compared so that below means the word lies wholly in it, where it
// is neither a homed slot nor any image's instructions.
bool OptimizingEmitter::OwnDataTest(Mem m) {
  const Addr data = f_.start + f_.length;
  if (region_ == nullptr || m.absolute || ownEnd_ < data + 4) return false;
  a_.Lea(RDI, Mem::At(m.base, static_cast<int32_t>(static_cast<uint32_t>(m.disp) - data)));
  a_.AluImm(kCmp, RDI, ownEnd_ - data - 3);
  return true;
}

// edi = address + 3 - lowest homed slot is below the slots' span + 3 when
// the word touches a homed slot.
void OptimizingEmitter::WindowCheck(Assembler& a, Mem target) {
  if (region_->homes.empty()) {  // no slot at home: never a hit
    a.Alu(kXor, RDI, RDI);
    return;
  }
  const uint32_t span = region_->maxDistance - region_->minDistance + 4;
  if (target.absolute) {
    a.MovImm(RDI, static_cast<uint32_t>(target.disp) + 3 + region_->maxDistance);
  } else {
    a.Lea(RDI, Mem::At(target.base, static_cast<int32_t>(target.disp + 3 + region_->maxDistance)));
  }
  a.Alu(kSub, RDI, RBX);
  a.AluImm(kCmp, RDI, span + 3);
}

void OptimizingEmitter::GuardedLoad(Reg dst, Mem source) {
  const bool images = !imageHomes.empty();
  if (images && region_ == nullptr && source.absolute && !OwnData(source)) {
    if (int h = ImageHomeOf(static_cast<Addr>(source.disp)); h >= 0) {
      a_.Mov(dst, static_cast<Reg>(h));
      return;
    }
    if (TouchesImageHome(static_cast<Addr>(source.disp), 4)) StoreImageHomes(a_);
    a_.Mov(dst, source);
    return;
  }
  if ((region_ == nullptr && !images) || OwnData(source)) {
    a_.Mov(dst, source);
    return;
  }
  const bool words = images || !region_->words.empty() || !region_->followed.empty();
  auto wordCheck = [&](Assembler& a) {
    if (source.absolute) {
      a.MovImm(RDI, static_cast<uint32_t>(source.disp) + 3 - f_.start);
    } else {
      a.Lea(RDI, Mem::At(source.base, static_cast<int32_t>(source.disp + 3 - f_.start)));
    }
    a.AluImm(kCmp, RDI, f_.length + 3);
  };
  const bool own = OwnDataTest(source);
  // A homed slot or a homed operand word: written out first.
  Assembler::Label hit;
  b_.cold.Bind(hit);
  uint32_t cold = ColdHere();
  if (region_ != nullptr) StoreHomes(b_.cold);
  StoreImageHomes(b_.cold);
  b_.cold.Mov(dst, source);
  uint32_t field = b_.cold.JmpRel32();
  // Past the own-data test the checks run in the cold code, for every other address.
  const uint32_t checks = own ? ColdHere() : 0;
  Assembler& a = own ? b_.cold : a_;
  auto toHit = [&] {
    if (own) {
      b_.cold.Jcc(kBelow, hit);
    } else {
      b_.JccCold(kBelow, cold);
    }
  };
  if (region_ != nullptr) {
    WindowCheck(a, source);
    toHit();
  }
  if (words) {
    wordCheck(a);
    toHit();
  }
  uint32_t loaded = 0;
  if (own) {
    b_.cold.Mov(dst, source);
    loaded = b_.cold.JmpRel32();
    b_.JccCold(kAboveEqual, checks);
  }
  a_.Mov(dst, source);
  b_.back.push_back({field, a_.Size()});
  if (own) b_.back.push_back({loaded, a_.Size()});
}

void OptimizingEmitter::Go(int target) {
  if (region_ != nullptr && !Inside(target)) {
    uint32_t cold = ColdHere();
    ColdGo(target);
    uint32_t field = a_.JmpRel32();
    b_.toCold.push_back({field, cold});
    return;
  }
  b_.Jmp(a_, target, region_ == nullptr && target >= 0 && regionOf_[target] >= 0);
}

void OptimizingEmitter::GoIf(Cond c, int target) {
  if (region_ != nullptr && !Inside(target)) {
    uint32_t cold = ColdHere();
    ColdGo(target);
    b_.JccCold(c, cold);
    return;
  }
  b_.Jcc(a_, c, target, region_ == nullptr && target >= 0 && regionOf_[target] >= 0);
}

bool OptimizingEmitter::Patched(Addr w) const {
  uint32_t word = (w - f_.start) / 4;
  return (patched_[word / 64] >> (word % 64)) & 1;
}

OptimizingEmitter::Value OptimizingEmitter::Operand(int n, Reg scratch) {
  Addr w = at_ + 4 * n;
  if (!Patched(w)) return {true, Constant(w), scratch};
  if (int h = ImageHomeOf(w); h >= 0) return {false, 0, static_cast<Reg>(h)};
  for (Reg r : kHolders) {
    if (held_[r] == w) return {false, 0, r};
  }
  if (const WordHome* h = WordHomeOf(w); h != nullptr && h->xmm < 0) {
    return {false, 0, h->reg};
  } else if (h != nullptr) {
    a_.MovdFromXmm(scratch, h->xmm);
  } else {
    a_.Mov(scratch, Mem::Abs(w));
  }
  return {false, 0, scratch};
}

// The general home of the word fixed destination operand n names, or eax.
// Only a result made by one final instruction goes straight there: the home
// must hold the word's old value until the instruction is done.
Reg OptimizingEmitter::Dest(int n) const {
  const Addr w = at_ + 4 * n;
  if (Patched(w)) return RAX;
  if (int ih = ImageHomeOf(Constant(w)); ih >= 0) return static_cast<Reg>(ih);
  const WordHome* h = WordHomeOf(Constant(w));
  return h != nullptr && h->xmm < 0 ? h->reg : RAX;
}

Reg OptimizingEmitter::InRegister(Value v, Reg scratch) {
  if (!v.imm) return v.reg;
  a_.MovImm(scratch, v.value);
  return scratch;
}

Mem OptimizingEmitter::Address(int n, Reg scratch) {
  Value v = Operand(n, scratch);
  if (!v.imm) return Mem::At(v.reg);
  if (v.value < 0x80000000u) return Mem::Abs(v.value);
  a_.MovImm(scratch, v.value);  // above 2 GiB: zero-extended, so it faults like any bad address
  return Mem::At(scratch);
}

Mem OptimizingEmitter::Stack(int n, Reg scratch, bool* dynamic) {
  Value v = Operand(n, scratch);
  // In a region a slot between two homes is reached the checked way.
  if (v.imm && v.value <= f_.stackSpan && !(region_ != nullptr && (v.value & 3) != 0)) {
    *dynamic = false;
    return Mem::At(RBX, -static_cast<int32_t>(v.value));
  }
  *dynamic = true;  // SP minus anything: could be any address
  if (v.imm) {
    a_.Lea(scratch, Mem::At(RBX, -static_cast<int32_t>(v.value)));
  } else if (v.reg == scratch) {
    a_.Neg(scratch);
    a_.Alu(kAdd, scratch, RBX);
  } else {
    a_.Mov(scratch, RBX);
    a_.Alu(kSub, scratch, v.reg);
  }
  return Mem::At(scratch);
}

uint32_t OptimizingEmitter::ColdHere() {
  uint32_t at = b_.cold.Size();
  coldOwners.push_back({at, i_});
  return at;
}

uint32_t OptimizingEmitter::ColdDispatch(bool returned) {
  Assembler& c = b_.cold;
  uint32_t at = ColdHere();
  Assembler::Label trap, go;
  // Returns that go elsewhere than their call can loop without any jump:
  // a stop is polled here, reported at the return with SP before its pop.
  c.AluImm(kCmp, Mem::Abs(f_.stopFlag), 0);
  c.Jcc(kEqual, go);
  c.AluImm(kAdd, RBX, 4);
  if (returned) {
    c.Mov(Mem::Abs(f_.ip), RDI);
  } else {
    c.MovImm(Mem::Abs(f_.ip), at_);
  }
  c.MovImm(RAX, static_cast<uint32_t>(NativeStopped));
  b_.Jmp(c, CodeBuilder::kExitRoutine);
  c.Bind(go);
  c.AluImm(kSub, RAX, f_.start);
  c.Byte(0xC1);  // ror eax, 2: a misaligned address becomes huge
  c.Byte(0xC8);
  c.Byte(0x02);
  c.AluImm(kCmp, RAX, f_.length / 4);
  c.Jcc(kAboveEqual, trap);
  b_.table.push_back({true, c.LoadScaledEax(RAX)});
  c.Test(RAX, RAX);
  c.Jcc(kEqual, trap);
  c.JmpReg(RAX);
  c.Bind(trap);
  if (returned) {
    // A host return brought back an address that is no instruction: the
    // fault is the returning instruction's, whose address is in edi.
    c.Mov(Mem::Abs(f_.ip), RDI);
    c.MovImm(RAX, static_cast<uint32_t>(NativeBadReturn));
    b_.Jmp(c, CodeBuilder::kExitRoutine);
    return at;
  }
  c.Ud2();
  return at;
}

// The fault handler reports a ud1 as the stop of the instruction that owns
// it, with SP as the instruction found it.
void OptimizingEmitter::Poll() {
  a_.AluImm(kCmp, Mem::Abs(f_.stopFlag), 0);
  uint32_t at = ColdHere();
  b_.cold.Byte(0x0F);
  b_.cold.Byte(0xB9);
  b_.cold.Byte(0xC0);
  b_.JccCold(kNotEqual, at);
}

void OptimizingEmitter::Trap(Cond c) {
  uint32_t at = ColdHere();
  b_.cold.Ud2();
  b_.JccCold(c, at);
}

// A store through an address known only at run time. One that lands in the
// instructions of any live image may invalidate what a translation assumed,
// so after it the run leaves to let the context decide, with the address
// left in its word.
void OptimizingEmitter::CheckedStore(Mem target, Reg src, bool increment, bool decrement) {
  CheckedStore(target, Value{false, 0, src}, increment, decrement);
}

void OptimizingEmitter::CheckedStore(Mem target, Value src, bool increment, bool decrement) {
  auto store = [&](Assembler& a) {
    if (increment || decrement) {
      a.IncDec(increment, target);
    } else if (src.imm) {
      a.MovImm(target, src.value);
    } else {
      a.Mov(target, src.reg);
    }
  };
  // edi = address + 3 - low is below span + 3 when any byte of the word is
  // inside [low, low + span).
  auto guard = [&](Assembler& a) {
    a.Lea(RDI, Mem::At(target.base, target.disp + 3));
    a.Alu(kSub, RDI, Mem::Abs(f_.guardLow));
    a.Alu(kCmp, RDI, Mem::Abs(f_.guardSpan));
  };
  auto leave = [&](bool homesOut) {
    uint32_t at = ColdHere();
    if (region_ != nullptr && !homesOut) StoreHomes(b_.cold);
    StoreImageHomes(b_.cold);  // the exit writes them out again: as the store left them
    store(b_.cold);
    b_.cold.Lea(RDI, target);
    b_.cold.Mov(Mem::Abs(f_.patchedAt), RDI);
    LoadImageHomes(b_.cold);
    b_.ColdExit(next_, static_cast<uint32_t>(NativeDeoptimize));
    return at;
  };
  if (OwnDataTest(target)) {  // the checks below only in the cold code
    Assembler& c = b_.cold;
    const uint32_t checks = ColdHere();
    Assembler::Label slot, images;
    WindowCheck(c, target);
    c.Jcc(kBelow, slot);
    guard(c);
    c.Jcc(kBelow, images);
    store(c);
    const uint32_t stored = c.JmpRel32();
    c.Bind(slot);
    StoreHomes(c);
    guard(c);
    Assembler::Label slotAndImages;
    c.Jcc(kBelow, slotAndImages);
    store(c);
    LoadHomes(c);
    const uint32_t reloaded = c.JmpRel32();
    c.Bind(slotAndImages);
    leave(true);
    c.Bind(images);
    leave(false);
    b_.JccCold(kAboveEqual, checks);
    store(a_);
    b_.back.push_back({stored, a_.Size()});
    b_.back.push_back({reloaded, a_.Size()});
    return;
  }
  if (region_ != nullptr) {
    // Into a homed slot: the slots are written out, the store lands, and
    // the homes are read back.
    WindowCheck(a_, target);
    uint32_t slow = ColdHere();
    StoreHomes(b_.cold);
    guard(b_.cold);
    Assembler::Label images;
    b_.cold.Jcc(kBelow, images);
    store(b_.cold);
    LoadHomes(b_.cold);
    uint32_t backField = b_.cold.JmpRel32();
    b_.cold.Bind(images);
    leave(true);
    b_.JccCold(kBelow, slow);
    guard(a_);
    b_.JccCold(kBelow, leave(false));
    store(a_);
    b_.back.push_back({backField, a_.Size()});
    return;
  }
  guard(a_);
  b_.JccCold(kBelow, leave(false));
  store(a_);
}

// No instruction after this one and before `owner` can change a home: each
// only computes into a fixed word of the image or its own data.
bool OptimizingEmitter::HomeKeptUntil(int owner) const {
  for (int k = static_cast<int>(i_) + 1; k < owner; ++k) {
    const Instruction& x = f_.instructions[k];
    switch (static_cast<Op>(x.op)) {
      case Op::MOV: case Op::MOVM: case Op::MOVSM: case Op::CPL: case Op::NOT: case Op::ADD: case Op::SUB:
      case Op::MUL: case Op::DIV: case Op::MOD: case Op::MOD2: case Op::AND: case Op::OR: case Op::XOR:
      case Op::SHR: case Op::SHL: case Op::CMPBE: case Op::CMPLE: case Op::CMPAB: case Op::CMPME:
      case Op::CMPEQ: case Op::CMPNE:
        break;
      default:
        return false;
    }
    const Addr w = x.at + 4 * kOpcodes[x.op].operands;  // the destination is the last operand
    if (Patched(w)) return false;
    const Addr d = Constant(w);
    if (!f_.InRegion(d, 4) && !OwnData(Mem::Abs(d))) return false;
  }
  return true;
}

void OptimizingEmitter::Forward(Addr slot, Reg src) {
  for (Reg r : kHolders) {  // whatever the store overlaps is stale
    if (held_[r] != 0 && uint64_t(held_[r]) + 4 > slot && held_[r] < uint64_t(slot) + 4) held_[r] = 0;
  }
  if (!(slot - f_.start < f_.length) || (slot & 3) != 0 || ImageHomeOf(slot) >= 0) return;
  if (const WordHome* h = WordHomeOf(slot); h != nullptr && h->xmm < 0) return;  // its home is read
  int owner = f_.IndexHolding(slot);
  if (owner <= static_cast<int>(i_) || f_.instructions[owner].at == slot) return;
  for (int k = static_cast<int>(i_) + 1; k <= owner; ++k) {
    if (blockStart_[k]) return;  // another way in: the value must come from memory there
    // A native may write the word: after it the value comes from memory.
    if (k < owner && f_.instructions[k].op == Code(Op::CALLUF)) return;
  }
  const LoopRegion* later = regionOf_[owner] >= 0 ? &regions[regionOf_[owner]] : nullptr;
  if (IsHome(src) && held_[src] == 0 && later == region_ && HomeKeptUntil(owner)) {
    held_[src] = slot;  // the home itself stands for the word until its reader
    return;
  }
  if (region_ != nullptr && later == region_ && owner == static_cast<int>(i_) + 1 &&
      f_.instructions[owner].op == Code(Op::MOVS) && slot == f_.instructions[owner].at + 4) {
    // The next instruction moves the word into a local at home: the value
    // goes there now, which that move then finds in place.
    const Addr distance = f_.instructions[owner].at + 8;
    if (!Patched(distance)) {
      for (const Home& h : region_->homes) {
        const Addr was = held_[h.reg];  // a word of this instruction's has been read
        if (h.distance != Constant(distance) || (was != 0 && (was < at_ || was >= next_))) continue;
        if (h.reg != src) a_.Mov(h.reg, src);
        held_[h.reg] = slot;
        return;
      }
    }
  }
  auto homeOf = [](const LoopRegion* region, Reg r) { return region != nullptr && region->Holds(r); };
  for (Reg r : kPool) {
    if (held_[r] == 0 && !homeOf(region_, r) && !homeOf(later, r) && !ImageHomeReg(r)) {
      if (r != src) a_.Mov(r, src);
      held_[r] = slot;
      return;
    }
  }
}

void OptimizingEmitter::StoreResult(int n, Reg src) {
  Addr w = at_ + 4 * n;
  if (Patched(w)) {
    Value v = Operand(n, RDX);
    CheckedStore(Mem::At(v.reg), src, false, false);
    return;
  }
  uint32_t d = Constant(w);
  if (!f_.InRegion(d, 4) && !OwnData(Mem::Abs(d))) {
    // Anywhere else it may be a homed slot or another image's instructions.
    a_.MovImm(RDX, d);
    CheckedStore(Mem::At(RDX), src, false, false);
    return;
  }
  // Every fixed destination inside the region is an operand word that the
  // translation reads at run time, so it needs no check.
  if (int ih = ImageHomeOf(d); ih >= 0) {
    if (ih != src) a_.Mov(static_cast<Reg>(ih), src);
  } else if (const WordHome* h = WordHomeOf(d); h != nullptr && h->xmm < 0) {
    if (h->reg != src) a_.Mov(h->reg, src);
  } else if (h != nullptr) {
    a_.MovdToXmm(h->xmm, src);
  } else if (region_ != nullptr && !region_->words.empty() && (d & 3) != 0) {
    // Across two words, one of them perhaps at home in a register.
    uint32_t cold = ColdHere();
    StoreHomes(b_.cold);
    b_.cold.Mov(Mem::Abs(d), src);
    LoadHomes(b_.cold);
    uint32_t field = b_.cold.JmpRel32();
    uint32_t jump = a_.JmpRel32();
    b_.toCold.push_back({jump, cold});
    b_.back.push_back({field, a_.Size()});
  } else {
    a_.Mov(Mem::Abs(d), src);
  }
  Forward(d, src);
}

void OptimizingEmitter::DropCallerSaved() {
  for (Reg r : kPool) {
    if (CallerSaved(r)) held_[r] = 0;
  }
}

void OptimizingEmitter::Plain() {
  const Instruction& x = f_.instructions[i_];
  b_.EmitTemplate(kOpcodes[x.op].nativeTemplate, at_, next_, x.targets);
  if (x.op == Code(Op::CALLUF)) DropCallerSaved();
}

// A loop's back edge runs the few instructions it jumps to in place, up to
// the next jump: the same effects in the same order, so only a fault could
// tell, and none of the copied code can fault. Their cold code (exits, the
// stop) is still theirs.
bool OptimizingEmitter::Copyable(size_t k) const {
  if (region_ == nullptr || regionOf_[k] < 0 || &regions[regionOf_[k]] != region_) return false;
  const Instruction& x = f_.instructions[k];
  auto homed = [&](int n) {
    Addr w = x.at + 4 * n;
    if (Patched(w)) return false;
    for (const Home& h : region_->homes) {
      if (h.distance == Constant(w)) return true;
    }
    return false;
  };
  auto fixedWord = [&](int n) {  // a fixed destination among the operand words
    Addr w = x.at + 4 * n;
    return !Patched(w) && f_.InRegion(Constant(w), 4) && (Constant(w) & 3) == 0;
  };
  switch (static_cast<Op>(x.op)) {
    case Op::MOVSM: return homed(1) && fixedWord(2);
    case Op::MOVS: return homed(2);
    case Op::INCS: case Op::DECS: return homed(1);
    case Op::MOV: return fixedWord(2);
    case Op::ADD: case Op::SUB: case Op::AND: case Op::OR: case Op::XOR: case Op::MUL:
    case Op::CMPBE: case Op::CMPLE: case Op::CMPAB: case Op::CMPME: case Op::CMPEQ: case Op::CMPNE:
      return fixedWord(3);
    case Op::IF: return !Patched(x.at + 8) && f_.IndexAt(Constant(x.at + 8)) >= 0;
    case Op::JMP: return !Patched(x.at + 4) && f_.IndexAt(Constant(x.at + 4)) >= 0;
    default: return false;
  }
}

void OptimizingEmitter::JumpOrCopy(size_t jump, int depth) {
  Flush(jump);
  const Addr targetWord = f_.instructions[jump].at + 4;
  const int target = f_.IndexAt(Constant(targetWord));
  size_t end = static_cast<size_t>(target);
  if (depth > 0 && Inside(target)) {
    for (; end < f_.instructions.size() && end - target < 6 && Copyable(end); ++end) {
      if (f_.instructions[end].op == Code(Op::JMP)) break;
    }
  }
  const bool copy = depth > 0 && Inside(target) && end < f_.instructions.size() && end - target < 6 &&
                    Copyable(end) && f_.instructions[end].op == Code(Op::JMP) && end != jump;
  if (!copy) {
    i_ = jump;
    Go(target);
    return;
  }
  held_.fill(0);  // as where the target starts a block
  for (size_t k = static_cast<size_t>(target); k < end; ++k) Body(k);
  // The jump that ends the copy, with its own poll.
  i_ = end;
  at_ = f_.instructions[end].at;
  next_ = at_ + 8;
  const int next = f_.IndexAt(Constant(at_ + 4));
  if (next <= static_cast<int>(end) && !quietJump_[end]) Poll();
  held_.fill(0);
  JumpOrCopy(end, depth - 1);
}

void OptimizingEmitter::JumpTo(Addr targetWord) { Go(f_.IndexAt(Constant(targetWord))); }

Reg OptimizingEmitter::ReadSlot(int n, Reg dst) {
  if (int h = HomeOf(n); h >= 0) return static_cast<Reg>(h);
  bool dynamic;
  Mem m = Stack(n, dst, &dynamic);
  if (dynamic) {
    GuardedLoad(dst, m);
  } else {
    a_.Mov(dst, m);
  }
  return dst;
}

void OptimizingEmitter::WriteSlot(int n, Reg src, Reg scratch) {
  if (int h = HomeOf(n); h >= 0) {
    if (h != src) a_.Mov(static_cast<Reg>(h), src);
    return;
  }
  bool dynamic;
  Mem m = Stack(n, scratch, &dynamic);
  if (dynamic) {
    CheckedStore(m, src, false, false);
  } else {
    a_.Mov(m, src);
  }
}

int32_t OptimizingEmitter::Emit(size_t i, uint32_t* hot) {
  i_ = i;
  const Instruction& x = f_.instructions[i];
  at_ = x.at;
  next_ = x.at + 4 * x.words;
  if (blockStart_[i]) held_.fill(0);
  region_ = regionOf_[i] >= 0 ? &regions[regionOf_[i]] : nullptr;
  if (region_ != nullptr && region_->first == i) {
    for (Reg r : kHolders) {
      if (region_->Holds(r)) held_[r] = 0;
    }
    if (i > 0) {
      switch (static_cast<Op>(f_.instructions[i - 1].op)) {
        case Op::JMP: case Op::RETURN: case Op::RETURNNUM: case Op::HALT: case Op::XALT: break;
        default: EnterRegion(a_); break;  // the predecessor falls through into the region
      }
    }
  }
  *hot = a_.Size();

  // Entered from elsewhere (a return, an alt, a resumed run) the values this
  // code expects in registers are loaded from their words first.
  int32_t reload = -1;
  const bool fused = fused_ == i;
  bool aliased = false;
  for (Reg r : kHolders) aliased |= held_[r] != 0 && IsHome(r);
  if (aliased) {
    // A home stands for an operand word here, which a way in from elsewhere
    // cannot set up: that way goes on in the plain code.
    reload = static_cast<int32_t>(ColdHere());
    b_.cold.MovImm(Mem::Abs(f_.patchedAt), f_.start);
    b_.cold.MovImm(Mem::Abs(f_.ip), at_);
    b_.cold.MovImm(RAX, static_cast<uint32_t>(NativeDeoptimize));
    b_.Jmp(b_.cold, CodeBuilder::kExitRoutine);
  } else if (region_ != nullptr || fused) {
    reload = static_cast<int32_t>(ColdHere());
    if (region_ != nullptr) EnterRegion(b_.cold);
  }
  for (Reg r : kPool) {
    if (aliased || held_[r] == 0) continue;
    if (reload < 0) reload = static_cast<int32_t>(ColdHere());
    b_.cold.Mov(r, Mem::Abs(held_[r]));
  }
  if (fused && !aliased) {  // the IF's own test, for ways in other than its compare
    Assembler::Label taken, on;
    LoadOperandWord(b_.cold, RAX, at_ + 4);
    b_.cold.Test(RAX, RAX);
    b_.cold.Jcc(kNotEqual, on);
    ColdGo(f_.IndexAt(Constant(at_ + 8)));
    b_.cold.Bind(on);
  }
  if (reload >= 0 && !aliased) b_.Jmp(b_.cold, static_cast<int>(i));
  Body(i);
  return reload;
}

// The code of instruction i, where control reaches it in this block.
void OptimizingEmitter::Body(size_t i) {
  i_ = i;
  const Instruction& x = f_.instructions[i];
  at_ = x.at;
  next_ = x.at + 4 * x.words;
  auto stableTarget = [&](int n) {
    Addr w = at_ + 4 * n;
    return !Patched(w) && f_.IndexAt(Constant(w)) >= 0;
  };
  auto intoRax = [&](Value v) {
    if (v.imm) {
      a_.MovImm(RAX, v.value);
    } else if (v.reg != RAX) {
      a_.Mov(RAX, v.reg);
    }
  };
  auto binary = [&](auto&& op) {
    Value x1 = Operand(1, RAX), y = Operand(2, RCX);
    intoRax(x1);
    op(y);
    StoreResult(3, RAX);
  };

  switch (static_cast<Op>(x.op)) {
    case Op::MOV: {
      Value v = Operand(1, RAX);
      if (v.imm && Patched(at_ + 8)) {  // a constant through a pointer: stored as it is
        CheckedStore(Mem::At(Operand(2, RDX).reg), v, false, false);
        break;
      }
      StoreResult(2, InRegister(v, Dest(2)));
      break;
    }
    case Op::MOVM:
      GuardedLoad(RAX, Address(1, RAX));
      StoreResult(2, RAX);
      break;
    case Op::MOVMM: {
      Value v = Operand(1, RAX);
      Reg src = InRegister(v, RAX);
      GuardedLoad(RDX, Address(2, RDX));
      CheckedStore(Mem::At(RDX), src, false, false);
      break;
    }
    case Op::MOVS: {
      Value v = Operand(1, RAX);
      WriteSlot(2, InRegister(v, RAX), RDX);
      break;
    }
    case Op::MOVSM:
      // Straight into a register that is the word only where the load is a
      // plain one: a checked one would change it before it could fault.
      StoreResult(2, ReadSlot(1, Patched(at_ + 4) || Constant(at_ + 4) > f_.stackSpan || (Constant(at_ + 4) & 3) != 0
                                     ? RAX
                                     : Dest(2)));
      break;
    case Op::MOVMS:
      GuardedLoad(RAX, Address(1, RAX));
      WriteSlot(2, RAX, RDX);
      break;
    case Op::MOVSS:
      WriteSlot(2, ReadSlot(1, RAX), RDX);
      break;
    case Op::MOVMSM:
      GuardedLoad(RAX, Mem::At(ReadSlot(1, RAX)));
      StoreResult(2, RAX);
      break;
    case Op::MOVMMM:
      GuardedLoad(RAX, Address(1, RAX));
      GuardedLoad(RAX, Mem::At(RAX));
      StoreResult(2, RAX);
      break;
    case Op::LEAS: {
      Value o = Operand(1, RCX);
      if (o.imm) {
        a_.Lea(RAX, Mem::At(RBX, -static_cast<int32_t>(o.value)));
      } else {
        a_.Mov(RAX, RBX);
        a_.Alu(kSub, RAX, o.reg);
      }
      StoreResult(2, RAX);
      break;
    }
    case Op::MOVRETNUM: {
      const Reg t = Dest(1);
      LoadOperandWord(a_, t, f_.ret);
      StoreResult(1, t);
      break;
    }
    case Op::ADD: case Op::SUB: case Op::AND: case Op::OR: case Op::XOR: {
      AluOp alu = x.op == Code(Op::ADD) ? kAdd : x.op == Code(Op::SUB) ? kSub : x.op == Code(Op::AND) ? kAnd
                : x.op == Code(Op::OR) ? kOr : kXor;
      auto withY = [&](Value y) {
        if (y.imm) {
          a_.AluImm(alu, RAX, y.value);
        } else {
          a_.Alu(alu, RAX, y.reg);
        }
      };
      if (alu == kAdd || alu == kSub) {
        // A sum whose operands are both elsewhere is one lea, which leaves
        // them as they are; no flags of it are read.
        Value x1 = Operand(1, RAX), y = Operand(2, RCX);
        const bool add = alu == kAdd;
        const Reg dst = Dest(3);
        if (!x1.imm && x1.reg != RAX && (y.imm || add)) {
          if (y.imm) {
            a_.Lea(dst, Mem::At(x1.reg, static_cast<int32_t>(add ? y.value : 0u - y.value)));
          } else {
            a_.LeaSum(dst, x1.reg, y.reg);
          }
          StoreResult(3, dst);
          break;
        }
        if (add && x1.imm && !y.imm) {
          a_.Lea(dst, Mem::At(y.reg, static_cast<int32_t>(x1.value)));
          StoreResult(3, dst);
          break;
        }
        intoRax(x1);
        withY(y);
        StoreResult(3, RAX);
        break;
      }
      binary(withY);
      break;
    }
    case Op::MUL: {
      Value x1 = Operand(1, RAX), y = Operand(2, RCX);
      if (x1.imm && !y.imm) std::swap(x1, y);
      const Reg dst = Dest(3);
      if (!x1.imm && y.imm) {
        a_.ImulImm(dst, x1.reg, y.value);
        StoreResult(3, dst);
        break;
      }
      if (!x1.imm && !y.imm && dst != RAX && dst != y.reg) {
        if (dst != x1.reg) a_.Mov(dst, x1.reg);
        a_.Imul(dst, y.reg);
        StoreResult(3, dst);
        break;
      }
      intoRax(x1);
      if (y.imm) {
        a_.ImulImm(RAX, RAX, y.value);
      } else {
        a_.Imul(RAX, y.reg);
      }
      StoreResult(3, RAX);
      break;
    }
    case Op::SHL: case Op::SHR: {
      bool left = x.op == Code(Op::SHL);
      binary([&](Value y) {
        if (y.imm) {
          a_.ShiftImm(left, RAX, static_cast<uint8_t>(y.value & 31));
        } else {
          if (y.reg != RCX) a_.Mov(RCX, y.reg);
          a_.Shift(left, RAX);
        }
      });
      break;
    }
    case Op::DIV: case Op::MOD: case Op::MOD2: {
      // idiv faults on a zero divisor and on INT_MIN / -1 as the plain code does.
      Op which = static_cast<Op>(x.op);
      if (!Patched(at_ + 8) && static_cast<int32_t>(Constant(at_ + 8)) >= 2) {
        // A constant divisor: multiply by its reciprocal instead.
        const uint32_t d = Constant(at_ + 8);
        const Magic m = SignedMagic(d);
        Value v = Operand(1, RCX);
        const Reg xr = InRegister(v, RCX);  // never eax or edx
        a_.MulShiftRight(RDX, xr, m.multiplier, static_cast<uint8_t>(32 + m.shift));  // floor(M * x / 2^(32+s))
        a_.Bt(xr, 31);                                      // round toward zero for negative x
        a_.AluImm(kAdc, RDX, 0);                            // edx = x / d
        Reg result = RAX;
        if (which == Op::DIV) {
          a_.Mov(result = Dest(3), RDX);
        } else {
          if (which == Op::MOD) result = Dest(3);
          if ((d & (d + 1)) == 0) {
            // d = 2^k - 1: x - d*q as x + q - (q << k), off the multiplier
            // that the quotient already keeps busy.
            int k = 0;
            while ((1u << k) <= d) ++k;
            a_.LeaSum(result, xr, RDX);
            a_.ShiftImm(true, RDX, static_cast<uint8_t>(k));
            a_.Alu(kSub, result, RDX);                      // x % d
          } else {
            a_.ImulImm(RDX, RDX, 0u - d);
            a_.LeaSum(result, xr, RDX);                     // x % d
          }
          if (which == Op::MOD2) {
            Assembler::Label done;
            a_.Test(RAX, RAX);
            a_.Jcc(kNotSign, done);
            a_.AluImm(kAdd, RAX, d);
            a_.Bind(done);
          }
        }
        StoreResult(3, result);
        break;
      }
      binary([&](Value y) {
        Reg divisor = InRegister(y, RCX);
        a_.Cdq();
        a_.Idiv(divisor);
        if (which == Op::DIV) return;
        a_.Mov(RAX, RDX);
        if (which == Op::MOD2) {
          Assembler::Label done;
          a_.Test(RAX, RAX);
          a_.Jcc(kNotSign, done);
          a_.Alu(kAdd, RAX, divisor);
          a_.Bind(done);
        }
      });
      break;
    }
    case Op::CMPBE: case Op::CMPLE: case Op::CMPAB: case Op::CMPME: case Op::CMPEQ: case Op::CMPNE: {
      static constexpr Cond kConds[] = {kLess, kLessEqual, kGreater, kGreaterEqual, kEqual, kNotEqual};
      Cond c = kConds[x.op - Code(Op::CMPBE)];
      Value x1 = Operand(1, RCX), y = Operand(2, RDX);
      Reg left = InRegister(x1, RCX);
      // The 0/1 goes straight to its word's register unless the compare reads
      // that; a followed one is not made at all.
      const bool follows = FusesWithNext() && Followed(Constant(at_ + 12)) != nullptr;
      Reg result = Dest(3);
      if (result == left || (!y.imm && result == y.reg)) result = RAX;
      if (!follows) a_.Alu(kXor, result, result);
      if (y.imm) {
        a_.AluImm(kCmp, left, y.value);
      } else {
        a_.Alu(kCmp, left, y.reg);
      }
      if (!follows) a_.Setcc(c, result);
      if (FusesWithNext()) {
        const Addr word = Constant(at_ + 12);
        for (Reg r : kHolders) {
          if (held_[r] == word) held_[r] = 0;
        }
        if (const WordHome* h = WordHomeOf(word); follows) {
        } else if (int ih = ImageHomeOf(word); ih >= 0) {
          if (ih != result) a_.Mov(static_cast<Reg>(ih), result);
        } else if (h != nullptr && h->xmm < 0) {
          if (h->reg != result) a_.Mov(h->reg, result);
        } else if (h != nullptr) {
          a_.MovdToXmm(h->xmm, RAX);
        } else {
          a_.Mov(Mem::Abs(word), RAX);
        }
        const int ifTarget = f_.IndexAt(Constant(next_ + 8));
        const FollowedWord* fw = follows ? Followed(word) : nullptr;
        if (int over = JumpAfterIf(); over >= 0) {
          // The IF falls through into a jump: branch there on the compare,
          // so a loop's test does not pay for two jumps.
          BranchOn(c, over, fw != nullptr && fw->flushOne, word, 1);
          if (fw != nullptr && fw->flushZero) a_.MovImm(Mem::Abs(word), 0);
          Go(ifTarget);
        } else {
          BranchOn(static_cast<Cond>(c ^ 1), ifTarget, fw != nullptr && fw->flushZero, word, 0);
          if (fw != nullptr && fw->flushOne) a_.MovImm(Mem::Abs(word), 1);
        }
        fused_ = i + 1;
        break;
      }
      StoreResult(3, result);
      break;
    }
    case Op::NOT: {
      Value v = Operand(1, RCX);
      Reg r = InRegister(v, RCX);
      a_.Alu(kXor, RAX, RAX);
      a_.Test(r, r);
      a_.Setcc(kEqual, RAX);
      StoreResult(2, RAX);
      break;
    }
    case Op::CPL: {
      Value v = Operand(1, RAX);
      if (v.imm) {
        a_.MovImm(RAX, ~v.value);
      } else {
        if (v.reg != RAX) a_.Mov(RAX, v.reg);
        a_.Not(RAX);
      }
      StoreResult(2, RAX);
      break;
    }
    case Op::INC: case Op::DEC: {
      bool inc = x.op == Code(Op::INC);
      Value v = Operand(1, RDX);
      if (v.imm && v.value < 0x80000000u && OwnData(Mem::Abs(v.value))) {
        a_.IncDec(inc, Mem::Abs(v.value));
      } else {
        Reg r = InRegister(v, RDX);
        CheckedStore(Mem::At(r), RAX, inc, !inc);
      }
      break;
    }
    case Op::INCS: case Op::DECS: {
      bool inc = x.op == Code(Op::INCS);
      if (int h = HomeOf(1); h >= 0) {
        a_.AluImm(inc ? kAdd : kSub, static_cast<Reg>(h), 1);
        break;
      }
      bool dynamic;
      Mem m = Stack(1, RDX, &dynamic);
      if (dynamic) {
        CheckedStore(m, RAX, inc, !inc);
      } else {
        a_.IncDec(inc, m);
      }
      break;
    }
    case Op::PUSH: {
      Value v = Operand(1, RAX);
      if (v.imm) {
        a_.MovImm(Mem::At(RBX), v.value);
      } else {
        a_.Mov(Mem::At(RBX), v.reg);
      }
      a_.AluImm(kAdd, RBX, 4);
      break;
    }
    case Op::PUSHM:
      GuardedLoad(RAX, Address(1, RAX));
      a_.Mov(Mem::At(RBX), RAX);
      a_.AluImm(kAdd, RBX, 4);
      break;
    case Op::POPM:
      a_.AluImm(kSub, RBX, 4);
      a_.Mov(RAX, Mem::At(RBX));
      StoreResult(1, RAX);
      break;
    case Op::ADDSP: case Op::SUBSP: {
      Value v = Operand(1, RAX);
      AluOp alu = x.op == Code(Op::ADDSP) ? kAdd : kSub;
      if (v.imm && v.value == 0) break;
      if (v.imm) {
        a_.AluImm(alu, RBX, v.value);
      } else {
        a_.Alu(alu, RBX, v.reg);
      }
      a_.Alu(kCmp, RBX, Mem::Abs(f_.stackLow));
      Trap(kBelow);
      if (x.op == Code(Op::SUBSP) && v.imm && DropStaysBelowTop(v.value)) break;
      a_.Alu(kCmp, RBX, Mem::Abs(f_.stackHigh));
      Trap(kAbove);
      break;
    }
    case Op::IF: {
      if (fused_ == i) break;  // branched with its compare
      if (!stableTarget(2)) {
        Plain();
        break;
      }
      Value v = Operand(1, RAX);
      int target = f_.IndexAt(Constant(at_ + 8));
      if (target <= static_cast<int>(i_) && !(v.imm && v.value != 0)) Poll();
      if (v.imm) {
        if (v.value == 0) Go(target);
      } else {
        a_.Test(v.reg, v.reg);
        GoIf(kEqual, target);
      }
      break;
    }
    case Op::JMP:
      if (stableTarget(1)) {
        if (f_.IndexAt(Constant(at_ + 4)) <= static_cast<int>(i_) && !quietJump_[i_]) Poll();
        JumpOrCopy(i, 2);
      } else {
        Plain();
      }
      break;
    case Op::CALL:
      if (stableTarget(1)) {
        // A host call beside the script's own: its return lands here, and
        // goes on only if the script returned where this call said.
        a_.MovImm(Mem::At(RBX), next_);
        a_.AluImm(kAdd, RBX, 4);
        a_.Lea64(RCX, Mem::At(R15, -kHostCallRoom));
        a_.Cmp64(RSP, RCX);
        const int target = f_.IndexAt(Constant(at_ + 4));
        // No room for another host call: a plain jump. Only recursion without
        // end gets here, and calls that always return cannot run forever
        // without a backward jump, so the stop is polled here alone.
        uint32_t deep = ColdHere();
        const bool entry = regionOf_[target] >= 0;
        Assembler::Label go;
        b_.cold.AluImm(kCmp, Mem::Abs(f_.stopFlag), 0);
        b_.cold.Jcc(kEqual, go);
        b_.cold.AluImm(kSub, RBX, 4);  // SP as the call found it
        b_.cold.Byte(0x0F);
        b_.cold.Byte(0xB9);
        b_.cold.Byte(0xC0);
        b_.cold.Bind(go);
        b_.Jmp(b_.cold, target, entry);
        b_.JccCold(kBelowEqual, deep);
        b_.rel.push_back({false, a_.CallRel32(), target, entry});
        a_.AluImm(kCmp, RAX, next_);
        b_.JccCold(kNotEqual, ColdDispatch(true));
      } else {
        Plain();
      }
      break;
    case Op::RETURN:
    case Op::RETURNNUM: {
      a_.AluImm(kSub, RBX, 4);
      a_.Mov(RAX, Mem::At(RBX));
      a_.Test(RAX, RAX);
      uint32_t stop = ColdHere();
      b_.ColdExit(next_, 0);
      b_.JccCold(kEqual, stop);
      if (x.op == Code(Op::RETURNNUM)) {
        Value v = Operand(1, RCX);
        if (int h = ImageHomeOf(f_.ret); h >= 0) {
          if (v.imm) {
            a_.MovImm(static_cast<Reg>(h), v.value);
          } else if (v.reg != h) {
            a_.Mov(static_cast<Reg>(h), v.reg);
          }
        } else if (v.imm) {
          a_.MovImm(Mem::Abs(f_.ret), v.value);
        } else {
          a_.Mov(Mem::Abs(f_.ret), v.reg);
        }
      }
      // Back through a host return when the matching call was one; its
      // landing checks the address.
      a_.Cmp64(RSP, R15);
      b_.JccCold(kAboveEqual, ColdDispatch());
      a_.MovImm(RDI, at_);  // for the landing, should the address be bad
      a_.Ret();
      break;
    }
    case Op::CALLUF: {
      Value fn = Operand(1, RAX);
      Value args = Operand(2, RDI);
      if (!fn.imm || NativeFunctions::Instance().Resolve(fn.value) == nullptr) {
        Reg r = InRegister(fn, RAX);
        if (r != RAX) a_.Mov(RAX, r);
        a_.Mov(RCX, RAX);
        a_.AluImm(kSub, RCX, f_.stubBase);
        a_.AluImm(kCmp, RCX, f_.stubSpan);
        Trap(kAboveEqual);
        a_.AluImm(kAnd, RCX, NativeFunctions::kStubSize - 1);
        Trap(kNotEqual);
      }
      if (args.imm) {
        a_.MovImm(RDI, args.value);
      } else if (args.reg != RDI) {
        a_.Mov(RDI, args.reg);
      }
      if (fn.imm) a_.MovImm(RAX, fn.value);
      a_.Mov(Mem::Abs(f_.sp), RBX);
      StoreImageHomes(a_);
      // Open host calls may have left rsp off the 16-byte alignment.
      a_.Mov64(R14, RSP);
      a_.AndImm8_64(RSP, -16);
      a_.CallReg(RAX);
      a_.Mov64(RSP, R14);
      LoadImageHomes(a_);
      a_.Mov(RBX, Mem::Abs(f_.sp));
      DropCallerSaved();
      StoreResult(3, RAX);
      if (!imageHomes.empty()) {  // the native may have moved SP, or the stack
        StackSoundOrGo(LeaveForPlain(next_));
      }
      break;
    }
    default:  // HALT, XALT: control leaves through the table
      Plain();
      break;
  }
  if (x.op != Code(Op::JMP)) Flush(i);
  if (region_ != nullptr && i == region_->last && x.op != Code(Op::JMP)) {  // falling out
    if (fused_ == i) i_ = i - 1;  // past a fused IF: from its compare, as it found the way on
    StoreHomes(a_);
    i_ = i;
  }
  // Values read by this instruction have been used.
  for (Reg r : kHolders) {
    if (held_[r] != 0 && held_[r] >= at_ && held_[r] < next_) held_[r] = 0;
  }
}

}  // namespace tv::x64
