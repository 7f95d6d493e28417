#include "language/native_translator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "language/instruction_walk.h"
#include "language/native_functions.h"
#include "language/opcodes.h"
#include "language/vm_context.h"

#if defined(__x86_64__)
#include "language/x64_code_builder.h"
#include "language/x64_templates.h"
#endif

namespace tv {

#if defined(__x86_64__)
static_assert(x64::NativeDeoptimize == NativeTranslator::kDeoptimize &&
              x64::NativeBadReturn == NativeTranslator::kBadReturn && x64::NativeStopped == NativeTranslator::kStopped);
#endif
namespace {

const uint16_t* TemplateOf(uint32_t entry) {
#if defined(__x86_64__)
  if (entry == NativeTranslator::kEntryStub) return x64::kEntryStub;
#endif
  return entry < kOpcodeCount ? kOpcodes[entry].nativeTemplate : nullptr;
}

}  // namespace

uint32_t NativeTranslator::NativeLength(uint32_t entry) {
  static std::array<uint32_t, kOpcodeCount + 1> lengths;
  static std::once_flag once;
  std::call_once(once, [] {
    for (uint32_t e = 0; e <= kOpcodeCount; ++e) {
      uint32_t n = 0;
      if (const uint16_t* t = TemplateOf(e)) {
        for (; *t != 0xFFFF; ++t) n += *t >= 0xF000 ? 4 : 1;
      }
      lengths[e] = n;
    }
  });
  return lengths[entry];
}

NativeTranslator::NativeTranslator(const VMContext& context) : context_(context) {
#if defined(__x86_64__)
  uint32_t length = NativeLength(kEntryStub);
  code_ = ScriptMemory::Instance().AllocateCode(length);
  if (code_ == 0) return;
  size_ = length;
  auto* out = static_cast<uint8_t*>(HostPtr(code_));
  for (const uint16_t* t = x64::kEntryStub; *t != x64::kEnd; ++t) {
    if (*t < 0x100) {
      *out++ = static_cast<uint8_t>(*t);
    } else {  // the stub names only SP
      uint32_t v = context_.SpAddress();
      std::memcpy(out, &v, 4);
      out += 4;
    }
  }
  ScriptMemory::Instance().SealCode(code_);
#endif
}

NativeTranslator::~NativeTranslator() { Release(); }

void NativeTranslator::Release() {
  ScriptMemory::Instance().Free(code_);
  code_ = 0;
  size_ = 0;
  table_ = 0;
  words_ = 0;
  codeEnd_ = 0;
  coldStart_ = coldEnd_ = 0;
  nativeOffsets_.clear();
  decoded_.clear();
  coldRanges_.clear();
  homes_.clear();
  imageHomes_.clear();
  prologue_ = 0;
}

int NativeTranslator::Build(Addr start, uint32_t length, Mode mode) {
  Release();
  std::vector<Decoded> decoded;
  bool ok = WalkInstructions(start, length, [&](Addr at, uint32_t op, uint32_t words, uint32_t targets) {
    decoded.push_back({at, static_cast<uint8_t>(op), words, targets});
  });
  if (!ok) return 1;
  return Translate(start, length, mode, std::move(decoded), true);
}

int NativeTranslator::Rebuild(const NativeTranslator& first) {
  std::vector<Decoded> decoded = first.decoded_;
  Addr start = first.start_;
  uint32_t length = first.words_ * 4;
  Release();
  return Translate(start, length, Mode::Plain, std::move(decoded), false);
}

int NativeTranslator::Translate(Addr start, uint32_t length, Mode mode, std::vector<Decoded> decoded,
                                bool replaceOpcodes) {
#if !defined(__x86_64__)
  (void)start, (void)length, (void)mode, (void)decoded, (void)replaceOpcodes;
  return 1;
#else
  x64::ImageFacts facts{start, length, {}, context_.IpAddress(), context_.SpAddress(), context_.RetAddress(),
                        context_.StackLowAddress(), context_.StackHighAddress(),
                        context_.StackTop() - context_.StackBottom(), NativeFunctions::Instance().Base(),
                        NativeFunctions::Instance().RegionSize(), VMContext::StopFlagAddress(),
                        context_.GuardLowAddress(), context_.GuardSpanAddress(), context_.PatchedAtAddress()};
  for (const Decoded& d : decoded) facts.instructions.push_back({d.at, d.op, d.words, d.targets});

  x64::CodeBuilder b(facts);
  std::optional<x64::OptimizingEmitter> emitter;
  if (mode == Mode::Optimized) emitter.emplace(b);
  b.EmitTemplate(x64::kEntryStub, 0, 0, 0);
  const uint32_t exitRoutine = b.hot.Size();
  if (emitter) emitter->StoreImageHomes(b.hot);  // every way out of the run passes here
  b.EmitTemplate(x64::kExitRoutine, 0, 0, 0);
  uint32_t prologue = 0;
  std::vector<std::pair<Addr, uint8_t>> imageHomes;
  if (emitter && !emitter->imageHomes.empty()) {
    prologue = emitter->EmitPrologue();
    for (const auto& h : emitter->imageHomes) imageHomes.push_back({h.word, h.reg});
  }

  const size_t count = facts.instructions.size();
  std::vector<uint32_t> hotOffset(count);
  std::vector<int32_t> reload(count, -1);
  std::vector<std::pair<uint32_t, size_t>> coldOwners;
  std::vector<HomeRange> homes;
  if (emitter) {
    for (size_t i = 0; i < count; ++i) {
      // Calls land on a fresh 16-byte line.
      if (emitter->functionStarts[i]) while (b.hot.Size() % 16 != 0) b.hot.Byte(0x90);
      reload[i] = emitter->Emit(i, &hotOffset[i]);
    }
    coldOwners = std::move(emitter->coldOwners);
    for (const x64::LoopRegion& r : emitter->regions) {
      const x64::Instruction& last = facts.instructions[r.last];
      HomeRange h{facts.instructions[r.first].at, last.at + 4 * last.words, {}, {}, {}};
      for (const x64::Home& home : r.homes) h.homes.push_back({home.distance, home.reg});
      for (const x64::WordHome& word : r.words) h.words.push_back({word.word, word.xmm >= 0 ? word.xmm : -1 - word.reg});
      for (const x64::FollowedWord& w : r.followed) {
        for (size_t k = r.first; k <= r.last; ++k) {
          if (w.value[k - r.first] >= 0) h.known.emplace_back(facts.instructions[k].at, w.word, w.value[k - r.first]);
        }
      }
      homes.push_back(std::move(h));
    }
  } else {
    for (size_t i = 0; i < count; ++i) {
      const x64::Instruction& x = facts.instructions[i];
      hotOffset[i] = b.hot.Size();
      b.EmitTemplate(kOpcodes[x.op].nativeTemplate, x.at, x.at + 4 * x.words, x.targets);
    }
  }
  const uint32_t codeEnd = b.hot.Size();
  b.hot.Ud2();  // running past the last instruction
  const uint32_t coldStart = b.hot.Size();
  const uint32_t coldEnd = coldStart + b.cold.Size();
  const uint32_t tableOffset = (coldEnd + 3) & ~3u;
  const uint64_t total = uint64_t(tableOffset) + 4ull * (length / 4);
  if (total > 0x7fffffff) return 1;

  Addr block = ScriptMemory::Instance().AllocateCode(static_cast<uint32_t>(total));
  if (block == 0) return 1;
  auto* base = static_cast<uint8_t*>(HostPtr(block));
  std::memcpy(base, b.hot.bytes().data(), b.hot.Size());
  std::memcpy(base + coldStart, b.cold.bytes().data(), b.cold.Size());
  auto patch = [&](uint32_t at, uint32_t v) { std::memcpy(base + at, &v, 4); };
  for (const auto& f : b.rel) {
    uint32_t field = f.field + (f.cold ? coldStart : 0);
    uint32_t target = f.target == x64::CodeBuilder::kExitRoutine ? exitRoutine : hotOffset[f.target];
    if (f.entry && f.target >= 0 && reload[f.target] >= 0) target = coldStart + static_cast<uint32_t>(reload[f.target]);
    patch(field, target - (field + 4));
  }
  for (const auto& f : b.back) patch(coldStart + f.field, f.hotOffset - (coldStart + f.field + 4));
  for (const auto& f : b.table) patch(f.field + (f.cold ? coldStart : 0), block + tableOffset);
  for (const auto& f : b.toCold) patch(f.field, coldStart + f.coldOffset - (f.field + 4));

  auto* table = reinterpret_cast<uint32_t*>(base + tableOffset);
  for (size_t i = 0; i < count; ++i) {
    uint32_t entry = reload[i] >= 0 ? coldStart + static_cast<uint32_t>(reload[i]) : hotOffset[i];
    table[(facts.instructions[i].at - start) / 4] = block + entry;
  }

  mode_ = mode;
  code_ = block;
  size_ = static_cast<uint32_t>(total);
  start_ = start;
  words_ = length / 4;
  table_ = block + tableOffset;
  codeEnd_ = codeEnd;
  coldStart_ = coldStart;
  coldEnd_ = coldEnd;
  nativeOffsets_ = std::move(hotOffset);
  decoded_ = std::move(decoded);
  homes_ = std::move(homes);
  imageHomes_ = std::move(imageHomes);
  prologue_ = prologue;
  for (auto [offset, index] : coldOwners) coldRanges_.emplace_back(coldStart + offset, decoded_[index].at);
  // Only now, with all code emitted from the untouched image, do the opcode
  // words become native addresses.
  if (replaceOpcodes) {
    for (size_t i = 0; i < count; ++i) StoreWord(decoded_[i].at, static_cast<Word>(block + nativeOffsets_[i]));
  }
  ScriptMemory::Instance().SealCode(block);
  return 0;
#endif
}

uint32_t NativeTranslator::NativeAddressOf(Addr instruction) const {
  if (table_ == 0) return 0;
  uint32_t offset = instruction - start_;
  if (offset >= words_ * 4 || (offset & 3) != 0) return 0;
  return static_cast<const uint32_t*>(HostPtr(table_))[offset / 4];
}

std::optional<Addr> NativeTranslator::InstructionAt(uint64_t pc) const {
  if (code_ == 0 || pc < code_ || pc >= uint64_t(code_) + size_ || decoded_.empty()) return std::nullopt;
  uint32_t offset = static_cast<uint32_t>(pc - code_);
  if (offset >= coldStart_ && offset < coldEnd_) {
    auto it = std::upper_bound(coldRanges_.begin(), coldRanges_.end(), std::make_pair(offset, Addr(0xFFFFFFFF)));
    if (it == coldRanges_.begin()) return std::nullopt;
    return std::prev(it)->second;
  }
  if (offset >= codeEnd_) return start_ + words_ * 4;
  auto it = std::upper_bound(nativeOffsets_.begin(), nativeOffsets_.end(), offset);
  if (it == nativeOffsets_.begin()) return std::nullopt;  // the entry stub or the exit routine
  return decoded_[static_cast<size_t>(it - nativeOffsets_.begin()) - 1].at;
}

void NativeTranslator::WriteOutHomes(Addr instruction, const uint64_t* regs, const uint32_t* xmm) const {
  for (const HomeRange& r : homes_) {
    if (instruction < r.first || instruction >= r.end) continue;
    const Addr sp = static_cast<Addr>(regs[3]);  // rbx
    for (const auto& [distance, reg] : r.homes) StoreWord(sp - distance, static_cast<Word>(regs[reg]));
    for (const auto& [word, x] : r.words) StoreWord(word, static_cast<Word>(x >= 0 ? xmm[x] : regs[-1 - x]));
    for (const auto& [at, word, value] : r.known) {
      if (at == instruction) StoreWord(word, value);
    }
  }
}

void NativeTranslator::WriteOutImageHomes(uint64_t pc, const uint64_t* regs) const {
  if (code_ == 0 || pc < code_ || pc >= uint64_t(code_) + size_) return;  // in a native: already written out
  for (const auto& [word, reg] : imageHomes_) StoreWord(word, static_cast<Word>(regs[reg]));
}

uint32_t NativeTranslator::OpcodeAt(Addr instruction) const {
  auto it = std::lower_bound(decoded_.begin(), decoded_.end(), instruction,
                             [](const Decoded& d, Addr a) { return d.at < a; });
  return it != decoded_.end() && it->at == instruction ? it->op : kOpcodeCount;
}

uint32_t NativeTranslator::AltTargetCount(Addr instruction) const {
  auto it = std::lower_bound(decoded_.begin(), decoded_.end(), instruction,
                             [](const Decoded& d, Addr a) { return d.at < a; });
  return it != decoded_.end() && it->at == instruction ? it->targets : 0;
}

}  // namespace tv
