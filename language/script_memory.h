// The script address space: one 32-bit space that scripts, the VM and
// native handlers share. It is a reservation of the process's own low
// address space, so a script address is the host address itself,
// zero-extended. Pages are committed as blocks are handed out; everything
// else in the low 4 GiB stays inaccessible, so a wild script address can only
// reach script memory or fault.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace tv {

using Addr = uint32_t;  // a script address
using Word = int32_t;   // the one run-time data type of scripts

inline void* HostPtr(Addr a) { return reinterpret_cast<void*>(static_cast<uintptr_t>(a)); }

inline Word LoadWord(Addr a) {
  Word v;
  std::memcpy(&v, HostPtr(a), sizeof v);
  return v;
}
inline void StoreWord(Addr a, Word v) { std::memcpy(HostPtr(a), &v, sizeof v); }

// What a page of the reservation is used for.
enum class PageUse : uint8_t {
  Reserved,   // inaccessible
  Data,       // read and write
  ReadOnly,   // read only (the zero page above a stack)
  Code,       // translated code: read and execute
  CodeDraft,  // code being written: read and write
};

class ScriptMemory {
 public:
  static constexpr uint32_t kPageSize = 4096;

  // The process-wide address space, reserved on first use.
  static ScriptMemory& Instance();

  // A zero-filled read-write block aligned to 16 bytes; 0 when none is left.
  Addr Allocate(uint32_t size);
  // A page-aligned block for a stack: an inaccessible page below it and a
  // read-only zero page above, so an overflow faults while handlers may still
  // read a few argument words past the top.
  Addr AllocateStack(uint32_t size);
  // A page-aligned read-write block that SealCode later makes executable.
  Addr AllocateCode(uint32_t size);
  bool SealCode(Addr block);    // read + execute, no longer writable
  bool UnsealCode(Addr block);  // back to read + write (entry stubs change)
  void Free(Addr block);        // any kind; 0 is ignored

  // Size a block was allocated with; 0 when `block` is not a live block.
  uint32_t SizeOf(Addr block) const;

  bool IsReadable(Addr a, uint32_t length) const;
  // Writable for what native functions write on a script's behalf: never
  // inside compiled instructions, which only the machine itself rewrites.
  bool IsWritable(Addr a, uint32_t length) const;
  void ProtectInstructions(Addr start, uint32_t length);
  void UnprotectInstructions(Addr start);
  PageUse UseAt(Addr a) const;
  bool IsCode(uint64_t hostAddress) const;

  // The zero-terminated text at `a` when every byte up to and including its
  // terminator is readable and it is at most `maxLength` bytes long.
  std::optional<std::string_view> ReadString(Addr a, uint32_t maxLength = 0x7fffffff) const;

  // True for a host pointer that lies in the arena.
  bool Contains(const void* p) const;
  static Addr ToAddr(const void* p) { return static_cast<Addr>(reinterpret_cast<uintptr_t>(p)); }

  Addr Base() const { return base_; }
  Addr Limit() const { return limit_; }
  uint64_t CommittedBytes() const;

  ScriptMemory(const ScriptMemory&) = delete;
  ScriptMemory& operator=(const ScriptMemory&) = delete;

 private:
  ScriptMemory();

  enum class Kind : uint8_t { Small, Stack, Code };
  struct Block {
    uint32_t size;
    uint32_t spanStart;  // first byte of the span taken from the free list
    uint32_t spanSize;
    Kind kind;
  };

  uint32_t TakeSpan(uint32_t size, uint32_t align);
  void ReturnSpan(uint32_t start, uint32_t size);
  void SetUse(uint32_t firstPage, uint32_t pages, PageUse use);
  void HoldPages(uint32_t start, uint32_t size);
  void ReleasePages(uint32_t start, uint32_t size);
  bool PagesAre(Addr a, uint32_t length, bool write) const;

  Addr base_ = 0;
  Addr limit_ = 0;
  mutable std::mutex mutex_;
  std::map<uint32_t, uint32_t> free_;   // start -> size
  std::map<uint32_t, Block> blocks_;    // user address -> block
  std::map<uint32_t, uint32_t> instructions_;  // compiled instruction regions: start -> length
  std::vector<PageUse> use_;            // per page of the arena
  std::vector<uint16_t> holders_;       // small blocks touching each page
};

}  // namespace tv
