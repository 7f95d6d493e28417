/*
 * Claims one arena of low addresses and hands out blocks from it, changing page protection as they
 * come and go. An allocation takes a span from free_, opens its pages through SetUse and records
 * the block in blocks_ under the address the caller receives; Free takes the same steps back. The
 * methods that allocate, seal and free hold mutex_, and the private helpers they call rely on that
 * instead of locking. Access checks consult use_, which SetUse keeps in step with the real
 * protection.
 */
#include "language/script_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "files/memory_names.h"

namespace tv {
namespace {

constexpr uint64_t kLowest = 0x10000;                   // the kernel never maps below
constexpr uint64_t kGuardTop = 0x100000000ull + 0x10000;  // 4 GiB and the reach of a word past it
constexpr uint64_t kArenaCeiling = 0x80000000ull;       // addresses fit a signed 32-bit displacement
constexpr uint64_t kArenaAlign = 1u << 20;
constexpr uint32_t kSmallAlign = 16;

// Half-open: hi is the first address past the range.
struct Range {
  uint64_t lo, hi;
};

std::vector<Range> MappedRanges() {
  std::vector<Range> out;
  FILE* f = std::fopen("/proc/self/maps", "r");
  if (!f) return out;
  unsigned long long lo, hi;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "%llx-%llx", &lo, &hi) == 2) out.push_back({lo, hi});
  }
  std::fclose(f);
  std::sort(out.begin(), out.end(), [](Range a, Range b) { return a.lo < b.lo; });
  return out;
}

// Sweeps the mappings in address order, which is why they are sorted. From 0x10000, a mapping
// 0x400000-0x500000 yields the gap 0x10000-0x400000 and the sweep resumes at 0x500000.
std::vector<Range> FreeRanges(uint64_t lo, uint64_t hi) {
  std::vector<Range> gaps;
  uint64_t at = lo;
  for (Range m : MappedRanges()) {
    if (m.hi <= at) continue;
    if (m.lo >= hi) break;
    if (m.lo > at) gaps.push_back({at, m.lo});
    at = std::max(at, m.hi);
  }
  if (at < hi) gaps.push_back({at, hi});
  return gaps;
}

// Claims addresses only, without access or memory behind them. NOREPLACE makes the call fail where
// something is already mapped, instead of replacing it.
bool ReserveFixed(uint64_t lo, uint64_t hi) {
  void* p = mmap(reinterpret_cast<void*>(lo), hi - lo, PROT_NONE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
  if (p == MAP_FAILED) return false;
  if (reinterpret_cast<uint64_t>(p) != lo) {  // kernels without NOREPLACE treat it as a hint
    munmap(p, hi - lo);
    return false;
  }
  return true;
}

[[noreturn]] void NoAddressSpace() {
  std::fputs("The script address space cannot be reserved below 2 GiB.\n", stderr);
  std::abort();
}

}  // namespace

ScriptMemory& ScriptMemory::Instance() {
  static ScriptMemory memory;
  return memory;
}

ScriptMemory::ScriptMemory() {
  // The arena is the largest free stretch below 2 GiB; every other free
  // stretch of the low 4 GiB is reserved inaccessible, so no script address
  // reaches host memory there.
  for (int attempt = 0; attempt < 8 && base_ == 0; ++attempt) {
    // Read anew on each attempt, since another mapping can take the chosen stretch before
    // ReserveFixed gets to it.
    std::vector<Range> gaps = FreeRanges(kLowest, kGuardTop);
    Range best{0, 0};
    for (Range g : gaps) {
      // The start rounds up to 1 MiB and the end down to a page, so a gap at 0x10000 gives an
      // arena at 0x100000.
      uint64_t lo = (std::max(g.lo, kLowest) + kArenaAlign - 1) & ~(kArenaAlign - 1);
      uint64_t hi = std::min(g.hi, kArenaCeiling) & ~uint64_t(kPageSize - 1);
      // Testing hi > lo first matters: for a gap above the ceiling the unsigned difference would
      // wrap to a huge size.
      if (hi > lo && hi - lo > best.hi - best.lo) best = {lo, hi};
    }
    if (best.hi - best.lo < (64u << 20)) NoAddressSpace();
    if (!ReserveFixed(best.lo, best.hi)) continue;
    base_ = static_cast<Addr>(best.lo);
    limit_ = static_cast<Addr>(best.hi);
    // The arena is mapped by now, so this second look no longer lists it as a gap.
    for (Range g : FreeRanges(kLowest, kGuardTop)) ReserveFixed(g.lo, g.hi);
  }
  if (base_ == 0) NoAddressSpace();
  uint32_t pages = (limit_ - base_) / kPageSize;
  use_.assign(pages, PageUse::Reserved);
  holders_.assign(pages, 0);
  free_[base_] = limit_ - base_;
  // Memory-block file names read what a script may read itself.
  SetMemoryNameReader({[](uint32_t address, uint32_t count) { return Instance().IsReadable(address, count); },
                       [](uint32_t address) { return static_cast<uint8_t*>(HostPtr(address)); }});
}

// First fit from the lowest address; 0 can mean failure because the arena starts above it. Taking
// 0x3000 bytes aligned to 0x1000 from a span at 0x100010 of size 0x5000 returns 0x101000 and
// leaves 0xff0 bytes before it and 0x1010 after it.
uint32_t ScriptMemory::TakeSpan(uint32_t size, uint32_t align) {
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    uint64_t start = it->first, end = uint64_t(it->first) + it->second;
    uint64_t at = (start + align - 1) & ~uint64_t(align - 1);
    if (at + size > end) continue;
    // The erase invalidates `it`, so start and end were copied out; the piece in front may reuse
    // the same key.
    free_.erase(it);
    if (at > start) free_[static_cast<uint32_t>(start)] = static_cast<uint32_t>(at - start);
    if (at + size < end) free_[static_cast<uint32_t>(at + size)] = static_cast<uint32_t>(end - at - size);
    return static_cast<uint32_t>(at);
  }
  return 0;
}

// Merges with the following span first and then the preceding one, so a block freed between two
// free spans joins all three into one.
void ScriptMemory::ReturnSpan(uint32_t start, uint32_t size) {
  auto next = free_.lower_bound(start);
  if (next != free_.end() && start + size == next->first) {
    size += next->second;
    next = free_.erase(next);
  }
  if (next != free_.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == start) {
      prev->second += size;
      return;
    }
  }
  free_[start] = size;
}

void ScriptMemory::SetUse(uint32_t firstPage, uint32_t pages, PageUse use) {
  int prot = PROT_NONE;
  switch (use) {
    case PageUse::Reserved: prot = PROT_NONE; break;
    case PageUse::Data: case PageUse::CodeDraft: prot = PROT_READ | PROT_WRITE; break;
    case PageUse::ReadOnly: prot = PROT_READ; break;
    case PageUse::Code: prot = PROT_READ | PROT_EXEC; break;
  }
  void* at = HostPtr(base_ + firstPage * kPageSize);
  size_t length = size_t(pages) * kPageSize;
  // AllocateStack and AllocateCode do not clear their pages; they get zeroes because of this
  // discard.
  if (use == PageUse::Reserved) madvise(at, length, MADV_DONTNEED);  // give the memory back, read as zero later
  if (mprotect(at, length, prot) != 0) {
    std::perror("mprotect of script memory");
    std::abort();
  }
  std::fill_n(use_.begin() + firstPage, pages, use);
}

// Small blocks share pages, so each page counts the blocks touching it and opens with the first. A
// 48-byte span at page offset 0xff0 holds two pages. Spans of at least 16 bytes keep the count at
// 256 or less, within 16 bits.
void ScriptMemory::HoldPages(uint32_t start, uint32_t size) {
  uint32_t first = (start - base_) / kPageSize, last = (start + size - 1 - base_) / kPageSize;
  for (uint32_t p = first; p <= last; ++p) {
    if (holders_[p]++ == 0) SetUse(p, 1, PageUse::Data);
  }
}

void ScriptMemory::ReleasePages(uint32_t start, uint32_t size) {
  uint32_t first = (start - base_) / kPageSize, last = (start + size - 1 - base_) / kPageSize;
  for (uint32_t p = first; p <= last; ++p) {
    if (--holders_[p] == 0) SetUse(p, 1, PageUse::Reserved);
  }
}

Addr ScriptMemory::Allocate(uint32_t size) {
  // Size 0 becomes 16 and 20 becomes 32; 64-bit arithmetic keeps sizes near 4 GiB from wrapping to
  // a small span.
  uint64_t rounded = (uint64_t(std::max(size, 1u)) + kSmallAlign - 1) & ~uint64_t(kSmallAlign - 1);
  if (rounded > limit_ - base_) return 0;
  std::lock_guard lock(mutex_);
  uint32_t span = static_cast<uint32_t>(rounded);
  Addr at = TakeSpan(span, kSmallAlign);
  if (at == 0) return 0;
  HoldPages(at, span);
  // A page held open by a neighbour still contains the bytes of freed blocks.
  std::memset(HostPtr(at), 0, span);
  blocks_[at] = {size, at, span, Kind::Small};
  return at;
}

// For 5000 bytes the body is 8192 and the span 16384: one page left Reserved, two data pages, one
// read-only page. The caller gets the address one page into the span.
Addr ScriptMemory::AllocateStack(uint32_t size) {
  uint64_t body = (uint64_t(std::max(size, 1u)) + kPageSize - 1) & ~uint64_t(kPageSize - 1);
  if (body + 2 * kPageSize > limit_ - base_) return 0;
  std::lock_guard lock(mutex_);
  uint32_t span = static_cast<uint32_t>(body + 2 * kPageSize);
  uint32_t at = TakeSpan(span, kPageSize);
  if (at == 0) return 0;
  uint32_t firstPage = (at - base_) / kPageSize;
  uint32_t bodyPages = static_cast<uint32_t>(body / kPageSize);
  SetUse(firstPage + 1, bodyPages, PageUse::Data);
  SetUse(firstPage + 1 + bodyPages, 1, PageUse::ReadOnly);
  Addr user = at + kPageSize;
  blocks_[user] = {size, at, span, Kind::Stack};
  return user;
}

// Whole pages, so sealing one block never changes the protection of another.
Addr ScriptMemory::AllocateCode(uint32_t size) {
  uint64_t body = (uint64_t(std::max(size, 1u)) + kPageSize - 1) & ~uint64_t(kPageSize - 1);
  if (body > limit_ - base_) return 0;
  std::lock_guard lock(mutex_);
  uint32_t span = static_cast<uint32_t>(body);
  uint32_t at = TakeSpan(span, kPageSize);
  if (at == 0) return 0;
  SetUse((at - base_) / kPageSize, span / kPageSize, PageUse::CodeDraft);
  blocks_[at] = {size, at, span, Kind::Code};
  return at;
}

bool ScriptMemory::SealCode(Addr block) {
  std::lock_guard lock(mutex_);
  auto it = blocks_.find(block);
  if (it == blocks_.end() || it->second.kind != Kind::Code) return false;
  // Needed on processors whose instruction cache does not follow stores; otherwise stale
  // instructions could run.
  __builtin___clear_cache(static_cast<char*>(HostPtr(block)), static_cast<char*>(HostPtr(block + it->second.spanSize)));
  SetUse((it->second.spanStart - base_) / kPageSize, it->second.spanSize / kPageSize, PageUse::Code);
  return true;
}

// The whole block loses execute permission, so nothing may run in it until SealCode is called
// again.
bool ScriptMemory::UnsealCode(Addr block) {
  std::lock_guard lock(mutex_);
  auto it = blocks_.find(block);
  if (it == blocks_.end() || it->second.kind != Kind::Code) return false;
  SetUse((it->second.spanStart - base_) / kPageSize, it->second.spanSize / kPageSize, PageUse::CodeDraft);
  return true;
}

// Addresses that are not the start of a live block are ignored, including one already freed.
void ScriptMemory::Free(Addr block) {
  if (block == 0) return;
  std::lock_guard lock(mutex_);
  auto it = blocks_.find(block);
  if (it == blocks_.end()) return;
  Block b = it->second;
  blocks_.erase(it);
  if (b.kind == Kind::Small) {
    ReleasePages(b.spanStart, b.spanSize);
  } else {
    // The span of a stack includes the pages below and above it, so both close too.
    SetUse((b.spanStart - base_) / kPageSize, b.spanSize / kPageSize, PageUse::Reserved);
  }
  ReturnSpan(b.spanStart, b.spanSize);
}

uint32_t ScriptMemory::SizeOf(Addr block) const {
  std::lock_guard lock(mutex_);
  auto it = blocks_.find(block);
  return it == blocks_.end() ? 0 : it->second.size;
}

// Length 0 passes for any address. The end is computed in 64 bits, so a range running past 4 GiB
// fails the limit test instead of wrapping.
bool ScriptMemory::PagesAre(Addr a, uint32_t length, bool write) const {
  if (length == 0) return true;
  uint64_t end = uint64_t(a) + length;
  if (a < base_ || end > limit_) return false;
  for (uint32_t p = (a - base_) / kPageSize, last = static_cast<uint32_t>((end - 1 - base_) / kPageSize); p <= last; ++p) {
    PageUse u = use_[p];
    bool ok = write ? (u == PageUse::Data || u == PageUse::CodeDraft) : (u != PageUse::Reserved);
    if (!ok) return false;
  }
  return true;
}

bool ScriptMemory::IsReadable(Addr a, uint32_t length) const { return PagesAre(a, length, false); }
bool ScriptMemory::IsWritable(Addr a, uint32_t length) const {
  if (!PagesAre(a, length, true)) return false;
  std::lock_guard lock(mutex_);
  // Only the nearest region on each side is examined, which suffices while regions do not overlap.
  // With one at 0x200000 of length 0x40, four bytes at 0x20003c are refused and at 0x200040 pass
  // this test. Length 0 counts as one byte here.
  const uint64_t end = uint64_t(a) + std::max(length, 1u);
  auto it = instructions_.upper_bound(a);
  if (it != instructions_.begin()) {
    auto before = std::prev(it);
    if (uint64_t(before->first) + before->second > a) return false;
  }
  return it == instructions_.end() || it->first >= end;
}

void ScriptMemory::ProtectInstructions(Addr start, uint32_t length) {
  if (length == 0) return;
  std::lock_guard lock(mutex_);
  // Registering the same start again replaces the length; removal needs that exact start.
  instructions_[start] = length;
}

void ScriptMemory::UnprotectInstructions(Addr start) {
  std::lock_guard lock(mutex_);
  instructions_.erase(start);
}

PageUse ScriptMemory::UseAt(Addr a) const {
  if (a < base_ || a >= limit_) return PageUse::Reserved;
  return use_[(a - base_) / kPageSize];
}

bool ScriptMemory::IsCode(uint64_t host) const {
  // The range test precedes the index because any 64-bit host address may come in. A code block
  // counts only while sealed.
  return host >= base_ && host < limit_ && use_[(host - base_) / kPageSize] == PageUse::Code;
}

bool ScriptMemory::Contains(const void* p) const {
  auto v = reinterpret_cast<uintptr_t>(p);
  return v >= base_ && v < limit_;
}

std::optional<std::string_view> ScriptMemory::ReadString(Addr a, uint32_t maxLength) const {
  uint64_t at = a;
  uint64_t checkedTo = a;  // bytes below this are known readable
  while (true) {
    // The terminator is not counted, so a text of exactly maxLength bytes is accepted.
    if (at - a > maxLength) return std::nullopt;
    if (at >= checkedTo) {
      if (at >= limit_ || !IsReadable(static_cast<Addr>(at), 1)) return std::nullopt;
      // One check covers the rest of the page: from 0x101ff0 the next is due at 0x102000.
      checkedTo = (at | (kPageSize - 1)) + 1;
    }
    if (*static_cast<const char*>(HostPtr(static_cast<Addr>(at))) == 0) break;
    ++at;
  }
  // The view points into script memory, so later writes there show through it.
  return std::string_view(static_cast<const char*>(HostPtr(a)), static_cast<size_t>(at - a));
}

// Counts whole pages, so a lone 16-byte block adds 4096.
uint64_t ScriptMemory::CommittedBytes() const {
  std::lock_guard lock(mutex_);
  return uint64_t(std::count_if(use_.begin(), use_.end(), [](PageUse u) { return u != PageUse::Reserved; })) * kPageSize;
}

}  // namespace tv
