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
#include "language/x64_templates.h"
#endif

namespace tv {
namespace {

const uint16_t* TemplateOf(uint32_t entry) {
#if defined(__x86_64__)
  if (entry == NativeTranslator::kEntryStub) return x64::kEntryStub;
#endif
  return entry < kOpcodeCount ? kOpcodes[entry].nativeTemplate : nullptr;
}

constexpr uint8_t kTrap[] = {0x0F, 0x0B};  // ud2: the end of the code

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
  nativeOffsets_.clear();
  instructions_.clear();
  opcodes_.clear();
  altCounts_.clear();
}

int NativeTranslator::Build(Addr start, uint32_t length) {
  Release();
#if !defined(__x86_64__)
  return 1;
#else
  // Size pass: native offsets of all instructions, so forward jumps can be
  // resolved while emitting.
  uint32_t native = NativeLength(kEntryStub);
  std::vector<uint32_t> offsets;
  std::vector<Addr> addrs;
  std::vector<uint8_t> ops;
  bool ok = WalkInstructions(start, length, [&](Addr at, uint32_t op, uint32_t, uint32_t) {
    addrs.push_back(at);
    ops.push_back(static_cast<uint8_t>(op));
    offsets.push_back(native);
    native += NativeLength(op);
  });
  if (!ok) return 1;
  const uint32_t words = length / 4;
  const uint32_t codeBytes = native + sizeof kTrap;
  const uint32_t tableOffset = (codeBytes + 3) & ~3u;
  const uint64_t total = uint64_t(tableOffset) + 4ull * words;
  if (total > 0x7fffffff) return 1;

  Addr block = ScriptMemory::Instance().AllocateCode(static_cast<uint32_t>(total));
  if (block == 0) return 1;
  code_ = block;
  size_ = static_cast<uint32_t>(total);
  start_ = start;
  words_ = words;
  table_ = block + tableOffset;
  nativeOffsets_ = std::move(offsets);
  codeEnd_ = native;
  instructions_ = std::move(addrs);
  opcodes_ = std::move(ops);

  auto* table = static_cast<uint32_t*>(HostPtr(table_));
  for (size_t i = 0; i < instructions_.size(); ++i) {
    table[(instructions_[i] - start) / 4] = block + nativeOffsets_[i];
  }
  auto nativeOf = [&](uint32_t target) -> uint32_t {
    uint32_t offset = target - start;
    if (offset >= length || (offset & 3) != 0) return 0;
    return table[offset / 4];
  };

  auto* base = static_cast<uint8_t*>(HostPtr(block));
  uint8_t* out = base;
  auto put32 = [&](uint32_t v) {
    std::memcpy(out, &v, 4);
    out += 4;
  };
  auto emit = [&](const uint16_t* t, Addr at, Addr next, uint32_t targets) {
    for (; *t != x64::kEnd; ++t) {
      uint16_t u = *t;
      if (u < 0x100) {
        *out++ = static_cast<uint8_t>(u);
        continue;
      }
      uint32_t n = u & 0xFF;
      switch (u & 0xFF00) {
        case 0xFD00: put32(at + 4 * n); continue;
        case 0xFE00: put32(next + 4 * n); continue;
        case 0xFB00: put32(static_cast<uint32_t>(LoadWord(at + 4 * n))); continue;
        case 0xFC00: {
          uint32_t target = nativeOf(static_cast<uint32_t>(LoadWord(at + 4 * n)));
          uint32_t after = block + static_cast<uint32_t>(out - base) + 4;
          put32(target == 0 ? 0 : target - after);  // 0 falls through to the checked path
          continue;
        }
        default: break;
      }
      switch (u) {
        case x64::kIp: put32(context_.IpAddress()); break;
        case x64::kSp: put32(context_.SpAddress()); break;
        case x64::kRet: put32(context_.RetAddress()); break;
        case x64::kStackLow: put32(context_.StackLowAddress()); break;
        case x64::kStackHigh: put32(context_.StackHighAddress()); break;
        case x64::kImageStart: put32(start); break;
        case x64::kImageWords: put32(words); break;
        case x64::kJumpTable: put32(table_); break;
        case x64::kStubBase: put32(NativeFunctions::Instance().Base()); break;
        case x64::kStubSpan: put32(NativeFunctions::Instance().RegionSize()); break;
        case x64::kTargetCount: put32(targets); break;
        default: put32(0); break;
      }
    }
  };

  emit(x64::kEntryStub, 0, 0, 0);
  WalkInstructions(start, length, [&](Addr at, uint32_t op, uint32_t instructionWords, uint32_t targets) {
    if (op == ::tv::Code(Op::XALT)) altCounts_.emplace_back(at, targets);
    emit(kOpcodes[op].nativeTemplate, at, at + 4 * instructionWords, targets);
  });
  std::memcpy(out, kTrap, sizeof kTrap);
  // Only now, with every template emitted from the untouched image, do the
  // opcode words become native addresses.
  for (size_t i = 0; i < instructions_.size(); ++i) StoreWord(instructions_[i], static_cast<Word>(block + nativeOffsets_[i]));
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
  if (code_ == 0 || pc < code_ || pc >= uint64_t(code_) + size_ || instructions_.empty()) return std::nullopt;
  uint32_t offset = static_cast<uint32_t>(pc - code_);
  auto it = std::upper_bound(nativeOffsets_.begin(), nativeOffsets_.end(), offset);
  if (it == nativeOffsets_.begin()) return std::nullopt;  // the entry stub
  size_t i = static_cast<size_t>(it - nativeOffsets_.begin()) - 1;
  if (offset >= codeEnd_) return start_ + words_ * 4;
  return instructions_[i];
}

uint32_t NativeTranslator::OpcodeAt(Addr instruction) const {
  auto it = std::lower_bound(instructions_.begin(), instructions_.end(), instruction);
  if (it == instructions_.end() || *it != instruction) return kOpcodeCount;
  return opcodes_[static_cast<size_t>(it - instructions_.begin())];
}

uint32_t NativeTranslator::AltTargetCount(Addr instruction) const {
  for (auto [at, n] : altCounts_)
    if (at == instruction) return n;
  return 0;
}

}  // namespace tv
