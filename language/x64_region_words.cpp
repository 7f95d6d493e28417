// Which registers a loop region keeps its stack slots and operand words in,
// and which compare results it follows through its branches instead.
#include "language/x64_code_builder.h"

#include <algorithm>

#include "language/opcodes.h"

namespace tv::x64 {


namespace {
// rax, rcx, rdx and rdi are the emitters' scratch, rbx is SP, r15 the host
// stack's base.
constexpr Reg kRegionRegs[] = {R14, R13, R12, RBP, RSI, R11, R8, R9, R10};
constexpr int kXmmRegs = 16;
}  // namespace

bool LoopRegion::Holds(Reg r) const {
  for (const Home& h : homes) {
    if (h.reg == r) return true;
  }
  for (const WordHome& w : words) {
    if (w.xmm < 0 && w.reg == r) return true;
  }
  return false;
}

std::vector<uint32_t> LoopDepths(const std::vector<std::array<int, 2>>& successors) {
  const size_t count = successors.size();
  std::vector<std::vector<int>> predecessors(count);
  for (size_t k = 0; k < count; ++k) {
    for (int t : successors[k]) {
      if (t >= 0) predecessors[t].push_back(static_cast<int>(k));
    }
  }
  std::vector<uint32_t> depth(count, 0);
  std::vector<bool> member(count);
  std::vector<int> work;
  for (size_t k = 0; k < count; ++k) {
    for (int t : successors[k]) {
      if (t < 0 || t > static_cast<int>(k)) continue;
      member.assign(count, false);
      member[t] = true;
      work.assign(1, static_cast<int>(k));
      member[k] = true;
      while (!work.empty()) {
        const int m = work.back();
        work.pop_back();
        for (int p : predecessors[m]) {
          if (!member[p]) {
            member[p] = true;
            work.push_back(p);
          }
        }
      }
      for (size_t m = 0; m < count; ++m) depth[m] += member[m];
    }
  }
  return depth;
}

bool FollowCompare(const std::vector<std::array<int, 2>>& successors, const std::vector<bool>& quiet, int compare,
                   int one, int zero, FollowedWord& w) {
  const int count = static_cast<int>(successors.size());
  constexpr int8_t kUnreached = -3, kRewritten = -2, kMemory = -1;
  // Where every way on reaches the compare before anything could see the
  // word, its value does not matter.
  std::vector<bool> rewritten(count, true);
  for (bool changed = true; changed;) {
    changed = false;
    for (int k = 0; k < count; ++k) {
      if (k == compare || !rewritten[k]) continue;
      bool r = quiet[k] && k != compare + 1;
      for (int t : successors[k]) r = r && t != kLeaves && (t < 0 || rewritten[t]);
      if (!r) {
        rewritten[k] = false;
        changed = true;
      }
    }
  }
  std::vector<int8_t> value(count, kUnreached);
  std::vector<int> work;
  auto reach = [&](int t, int8_t v) {
    if (t < 0 || t == compare || t == compare + 1) return;
    if (rewritten[t]) {
      value[t] = kRewritten;
      return;
    }
    if (value[t] == v || value[t] == kMemory) return;
    value[t] = value[t] == kUnreached ? v : kMemory;  // two values meet: memory must hold it
    work.push_back(t);
  };
  auto drain = [&] {
    while (!work.empty()) {
      const int k = work.back();
      work.pop_back();
      for (int t : successors[k]) reach(t, value[k]);
    }
  };
  value[compare] = kRewritten;
  reach(0, kMemory);
  reach(one, 1);
  reach(zero, 0);
  drain();
  w.value.assign(count, -1);
  w.flush.assign(count, false);
  for (int k = 0; k < count; ++k) {
    if (value[k] == 0 || value[k] == 1) w.value[k] = value[k];
    if (value[k] == kUnreached && !rewritten[k]) w.value[k] = FollowedWord::kEnteredFromOutside;
    const bool known = k == compare || value[k] == 0 || value[k] == 1;
    int ways = 0;
    bool toMemory = false;
    for (int t : successors[k]) {
      if (k == compare) break;
      ways += t >= 0;
      toMemory |= t >= 0 && value[t] == kMemory;
    }
    if (k == compare) {
      w.flushOne = one >= 0 && value[one] == kMemory;
      w.flushZero = zero >= 0 && value[zero] == kMemory;
      continue;
    }
    if (!known || !toMemory) continue;
    if (ways != 1) return false;  // no single way on to store the value in
    w.flush[k] = true;
  }
  return true;
}

std::vector<Reg> RegionRegisters(uint32_t taken) {
  std::vector<Reg> free;
  for (Reg r : kRegionRegs) {
    if ((taken & (1u << r)) == 0) free.push_back(r);
  }
  return free;
}

void AssignRegionHomes(LoopRegion& r, std::vector<RegionCandidate> slots, std::vector<RegionCandidate> words,
                       bool xmmWords, uint32_t taken) {
  struct Pick {
    bool slot;
    RegionCandidate c;
  };
  std::vector<Pick> all;
  for (const RegionCandidate& c : slots) all.push_back({true, c});
  for (const RegionCandidate& c : words) all.push_back({false, c});
  // A word written in the innermost loop costs a store per pass; a slot
  // there costs loads and stores.
  std::stable_sort(all.begin(), all.end(), [](const Pick& a, const Pick& b) {
    if (a.c.depth != b.c.depth) return a.c.depth > b.c.depth;
    if (a.slot != b.slot) return a.slot;
    if (a.c.copy != b.c.copy) return b.c.copy;
    return a.c.uses > b.c.uses;
  });
  const std::vector<Reg> regs = RegionRegisters(taken);
  size_t next = 0;
  int xmm = 0;
  for (const Pick& p : all) {
    if (p.slot) {
      if (next == regs.size()) continue;
      r.homes.push_back({p.c.key, regs[next++]});
      r.minDistance = std::min(r.minDistance, p.c.key);
      r.maxDistance = std::max(r.maxDistance, p.c.key);
    } else if (next < regs.size()) {
      r.words.push_back({p.c.key, -1, regs[next++]});
    } else if (xmmWords && p.c.copy && xmm < kXmmRegs) {
      // Only copies: their readers take the slot's home, so the xmm register
      // is only written. A word read back from one pays two moves that go
      // one a cycle, which costs more than a store and a forwarded load.
      r.words.push_back({p.c.key, xmm++});
    }
  }
}

}  // namespace tv::x64

namespace tv::x64 {

// Neither leaves the region nor faults nor reads memory a register may
// stand for: every slot it names is at home and every word it writes is a
// fixed, aligned operand word.
bool OptimizingEmitter::Quiet(size_t k, const LoopRegion& r) const {
  if (k >= r.last) return false;  // the last falls out
  const Instruction& x = f_.instructions[k];
  const OpcodeInfo& info = kOpcodes[x.op];
  switch (static_cast<Op>(x.op)) {
    case Op::JMP: {
      if (Patched(x.at + 4)) return false;
      const int t = f_.IndexAt(Constant(x.at + 4));
      return t > static_cast<int>(k) && t <= static_cast<int>(r.last);  // forward: no poll
    }
    case Op::MOV: case Op::MOVSM: case Op::MOVS: case Op::INCS: case Op::DECS: case Op::ADD: case Op::SUB:
    case Op::AND: case Op::OR: case Op::XOR: case Op::MUL: case Op::SHL: case Op::SHR: case Op::NOT: case Op::CPL:
    case Op::CMPBE: case Op::CMPLE: case Op::CMPAB: case Op::CMPME: case Op::CMPEQ: case Op::CMPNE:
      break;
    default:
      return false;
  }
  for (int o = 0; o < info.operands; ++o) {
    const Addr w = x.at + 4 * (o + 1);
    if (info.kinds[o] != OperandKind::O && info.kinds[o] != OperandKind::D) continue;
    if (Patched(w)) return false;
    const uint32_t d = Constant(w);
    if (info.kinds[o] == OperandKind::O &&
        std::none_of(r.homes.begin(), r.homes.end(), [&](const Home& h) { return h.distance == d; })) {
      return false;
    }
    if (info.kinds[o] == OperandKind::D && (!f_.InRegion(d, 4) || (d & 3) != 0 || f_.IndexAt(d) >= 0)) return false;
  }
  return true;
}

// The words of the region's fused compares that nothing else in it writes
// follow the branches instead of living in registers.
void OptimizingEmitter::FollowCompares(LoopRegion& r, const std::vector<std::array<int, 2>>& successors) {
  std::vector<bool> quiet(r.last - r.first + 1);
  for (size_t k = r.first; k <= r.last; ++k) quiet[k - r.first] = Quiet(k, r);
  auto local = [&](int k) {
    return k >= static_cast<int>(r.first) && k <= static_cast<int>(r.last) ? k - static_cast<int>(r.first) : kLeaves;
  };
  // The ways the code goes: a fused compare branches past its IF (and past
  // the jump after it), which then only ways in from elsewhere reach.
  auto branches = [&](size_t c, int* one, int* zero) {
    *zero = f_.IndexAt(Constant(f_.instructions[c + 1].at + 8));
    const int over = JumpAfterIfAt(c);
    *one = over >= 0 ? over : static_cast<int>(c + 2);
  };
  std::vector<std::array<int, 2>> flow = successors;
  for (size_t c = r.first; c + 1 <= r.last; ++c) {
    if (!FusesAt(c)) continue;
    int one, zero;
    branches(c, &one, &zero);
    flow[c - r.first] = {local(one), local(zero)};
    flow[c + 1 - r.first] = {-1, -1};
  }
  for (size_t c = r.first; c + 2 <= r.last; ++c) {
    const Addr word = CompareWord(c, r);
    if (word == 0) continue;
    int one, zero;
    branches(c, &one, &zero);
    if (one == zero || one < 0 || zero < 0) continue;
    FollowedWord w{word, c, zero, {}, {}};
    if (!FollowCompare(flow, quiet, static_cast<int>(c - r.first), local(one), local(zero), w)) continue;
    bool ok = true;  // a value is stored only on the way out of a jump or straight code
    for (size_t k = r.first; k <= r.last; ++k) {
      ok &= !w.flush[k - r.first] || (f_.instructions[k].op != Code(Op::IF) && CompareWord(k, r) == 0 && !FusesAt(k));
    }
    if (ok) r.followed.push_back(std::move(w));
  }
}

// The word of a fused compare in the region that no other instruction of
// it writes, or 0.
Addr OptimizingEmitter::CompareWord(size_t c, const LoopRegion& r) const {
  if (c + 1 > r.last || !FusesAt(c)) return 0;
  const Addr word = Constant(f_.instructions[c].at + 12);
  if (ImageHomeOf(word) >= 0) return 0;  // its register is the word everywhere
  for (size_t k = r.first; k <= r.last; ++k) {
    const Instruction& x = f_.instructions[k];
    const OpcodeInfo& info = kOpcodes[x.op];
    for (int o = 0; o < info.operands; ++o) {
      const Addr w = x.at + 4 * (o + 1);
      if (info.kinds[o] != OperandKind::D || Patched(w) || (k == c && o == 2)) continue;
      const Addr d = Constant(w);
      if (uint64_t(d) + 4 > word && d < uint64_t(word) + 4) return 0;
    }
  }
  return word;
}

const FollowedWord* OptimizingEmitter::Followed(Addr word) const {
  if (region_ == nullptr) return nullptr;
  for (const FollowedWord& w : region_->followed) {
    if (w.word == word) return &w;
  }
  return nullptr;
}

void OptimizingEmitter::BranchOn(Cond c, int target, bool flush, Addr word, uint32_t value) {
  if (!flush || !Inside(target)) {
    GoIf(c, target);
    return;
  }
  const uint32_t cold = ColdHere();
  b_.cold.MovImm(Mem::Abs(word), value);
  b_.Jmp(b_.cold, target);
  b_.JccCold(c, cold);
}

void OptimizingEmitter::Flush(size_t from) {
  if (region_ == nullptr) return;
  for (const FollowedWord& w : region_->followed) {
    const size_t k = from - region_->first;
    if (w.flush[k]) a_.MovImm(Mem::Abs(w.word), static_cast<uint32_t>(w.value[k]));
  }
}

}  // namespace tv::x64
