// The keyboard's state from SDL: SDL's scancodes mapped to the DIK table,
// readable while the game's window has the keyboard focus.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "input/keyboard_backend.h"

namespace tv {

// DIK code of each SDL scancode (0 where the key has none).
const std::array<uint8_t, 512>& DikFromSdlScancode();

// Presses are noted as SDL queues them (an event watch), which may be on
// whatever thread reads the desktop's messages, hence the atomics. The Enter
// of Alt+Enter belongs to the presentation: it is kept out of every
// snapshot until released.
class SdlKeyboard : public KeyboardBackend {
 public:
  SdlKeyboard() = default;
  ~SdlKeyboard() override;
  int Open(WindowHandle window) override;
  void Close() override;
  bool Acquire() override;
  void Unacquire() override {}
  ReadResult Read(uint8_t state[256]) override;
  void TakePresses(uint8_t pressed[256]) override;

  // What the event watch does with one key event (also for tests).
  void OnKey(uint32_t windowId, int scancode, bool down, bool altHeld, bool repeat);

 private:
  bool Focused() const;
  std::atomic<WindowHandle> window_{0};
  bool watching_ = false;
  std::array<std::atomic<uint8_t>, 256> pressed_{};
  std::array<std::atomic<uint8_t>, 256> heldBack_{};
};

}  // namespace tv
