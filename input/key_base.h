// The key-state model every input device shares: two 256-byte snapshots,
// the newest in table[current]. Pressed means down in the newest snapshot;
// pushed means down now and up in the one before.
#pragma once

#include <cstdint>
#include <cstring>

namespace tv {

class CKeyBase {
 public:
  virtual ~CKeyBase() = default;

  // Takes a new snapshot; 0 on success.
  virtual int Update() = 0;
  virtual bool IsPress(int code) const { return Down(table_[current_][code]); }
  virtual bool IsPush(int code) const { return Down(table_[current_][code]) && !Down(table_[1 - current_][code]); }
  const uint8_t* GetKeyState() const { return table_[current_]; }

 protected:
  // A byte counts as down when it is not 0; the keyboard reads bit 7 only.
  virtual bool Down(uint8_t state) const { return state != 0; }
  void Flip() { current_ = 1 - current_; }
  void Clear() { std::memset(table_, 0, sizeof table_); }

  int current_ = 0;
  uint8_t table_[2][256] = {};
};

}  // namespace tv
