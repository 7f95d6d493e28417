// Where the keyboard's 256-byte state comes from: a device that is only
// readable while the window is in the foreground (bit 7 of a byte set for a
// key that is down).
#pragma once

#include <cstdint>

#include "base/window_messages.h"

namespace tv {

class KeyboardBackend {
 public:
  enum class ReadResult { Ok, InputLost, Failed };

  virtual ~KeyboardBackend() = default;
  // 0, or the number of the set-up stage that failed (the keyboard's
  // initialisation results 1 to 9).
  virtual int Open(WindowHandle window) = 0;
  virtual void Close() = 0;
  virtual bool Acquire() = 0;
  virtual void Unacquire() = 0;
  virtual ReadResult Read(uint8_t state[256]) = 0;
  // Keys pressed since the last call (bytes non-zero), however briefly, so
  // that a tap between two snapshots is not lost. None by default.
  virtual void TakePresses(uint8_t pressed[256]) {}
};

}  // namespace tv
