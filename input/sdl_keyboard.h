// The keyboard's state from SDL: SDL's scancodes mapped to the DIK table,
// readable while the game's window has the keyboard focus.
#pragma once

#include <array>
#include <cstdint>

#include "input/keyboard_backend.h"

namespace tv {

// DIK code of each SDL scancode (0 where the key has none).
const std::array<uint8_t, 512>& DikFromSdlScancode();

class SdlKeyboard : public KeyboardBackend {
 public:
  int Open(WindowHandle window) override;
  void Close() override { window_ = 0; }
  bool Acquire() override;
  void Unacquire() override {}
  ReadResult Read(uint8_t state[256]) override;

 private:
  bool Focused() const;
  WindowHandle window_ = 0;
};

}  // namespace tv
