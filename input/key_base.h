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
  void Clear() {
    std::memset(table_, 0, sizeof table_);
    std::memset(latched_, 0, sizeof latched_);
  }
  // No press is lost: a device notes each press as it happens, and the next
  // snapshot shows it down (with `value`) even when it was released before
  // that snapshot; the snapshot after it shows the state as it is.
  void NotePress(int code, uint8_t value = 0x80) {
    if (code >= 0 && code < 256) latched_[code] = value;
  }
  // Call after filling table_[current_] for a snapshot taken with the focus.
  void MergePresses() {
    for (int k = 0; k < 256; ++k) {
      if (latched_[k] != 0 && !Down(table_[current_][k])) table_[current_][k] = latched_[k];
      latched_[k] = 0;
    }
  }
  // Snapshots taken without the focus stay zero and forget the notes.
  void DropPresses() { std::memset(latched_, 0, sizeof latched_); }

  int current_ = 0;
  uint8_t table_[2][256] = {};
  uint8_t latched_[256] = {};
};

}  // namespace tv
