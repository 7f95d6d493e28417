// Argument words and texts placed in script memory, for calling built-in
// handlers the way compiled code does.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "language/script_memory.h"

namespace tv::test {

// One block of script memory, freed with the object.
class ScriptBlock {
 public:
  explicit ScriptBlock(uint32_t size) : at_(ScriptMemory::Instance().Allocate(size)) {}
  explicit ScriptBlock(std::string_view text) : ScriptBlock(static_cast<uint32_t>(text.size() + 1)) {
    std::memcpy(HostPtr(at_), text.data(), text.size());
  }
  ~ScriptBlock() { ScriptMemory::Instance().Free(at_); }
  ScriptBlock(const ScriptBlock&) = delete;
  ScriptBlock& operator=(const ScriptBlock&) = delete;

  Addr at() const { return at_; }
  int32_t word() const { return static_cast<int32_t>(at_); }
  char* bytes() const { return static_cast<char*>(HostPtr(at_)); }
  std::string_view text() const { return bytes(); }

 private:
  Addr at_;
};

// Argument words as a handler receives them.
class Words {
 public:
  Words(std::initializer_list<int32_t> words) : block_(static_cast<uint32_t>(4 * words.size() + 4)) {
    uint32_t i = 0;
    for (int32_t w : words) StoreWord(block_.at() + 4 * i++, w);
  }
  int32_t* get() const { return reinterpret_cast<int32_t*>(block_.bytes()); }
  operator int32_t*() const { return get(); }
  int32_t operator[](int i) const { return get()[i]; }

 private:
  ScriptBlock block_;
};

// A word that no script memory backs.
inline constexpr int32_t kWildAddress = 0x00000010;

}  // namespace tv::test
