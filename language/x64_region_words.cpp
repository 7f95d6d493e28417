// Which registers a loop region keeps its stack slots and operand words in.
#include <algorithm>

#include "language/x64_code_builder.h"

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
    } else if (xmmWords && xmm < kXmmRegs) {
      r.words.push_back({p.c.key, xmm++});
    }
  }
}

}  // namespace tv::x64
