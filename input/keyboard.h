// The keyboard device: snapshots of the 256 scan codes, readable only while
// the game's window is in the foreground.
#pragma once

#include <memory>

#include "frame/frame_devices.h"
#include "input/key_base.h"
#include "input/keyboard_backend.h"

namespace tv {

class CKeyInput : public CKeyBase, public FrameDevice {
 public:
  explicit CKeyInput(std::unique_ptr<KeyboardBackend> backend);
  ~CKeyInput() override;

  int Update() override;
  // 0, or the failed stage (its message is in the error log).
  int Initialize(WindowHandle window) override;
  void Terminate() override;

 protected:
  bool Down(uint8_t state) const override { return (state & 0x80) != 0; }

 private:
  int Fail();
  // A snapshot with the focus also shows the keys tapped since the last
  // one; one without it forgets them.
  void MergeTakenPresses();
  void ForgetPresses();

  std::unique_ptr<KeyboardBackend> backend_;
  bool open_ = false;
  bool acquired_ = false;
};

}  // namespace tv
