// A joystick device over SDL's joystick API: directions from the outer
// thirds of the X and Y axes and up to 32 buttons, as key codes 0 up,
// 1 down, 2 left, 3 right, 4 + i for button i + 1.
#pragma once

#include <cstdint>

#include "frame/frame_devices.h"
#include "input/key_base.h"

struct _SDL_Joystick;
union SDL_Event;

namespace tv {

class CJoyStick : public CKeyBase, public FrameDevice {
 public:
  static constexpr int kMaxButtons = 32;

  // selector: 0 the first joystick, 1 the second, 2 the first that answers.
  explicit CJoyStick(int selector) : selector_(selector) {}
  ~CJoyStick() override;
  CJoyStick(const CJoyStick&) = delete;
  CJoyStick& operator=(const CJoyStick&) = delete;

  void SetSelector(int selector) { selector_ = selector; }
  // 0; 1 no joystick at all; 2 the selected one does not answer.
  int Initialize(WindowHandle window) override;
  void Terminate() override;
  // 0; 1 never initialised; 2 its joystick is gone (it then reads released).
  // A joystick plugged in while this object has none is taken up here.
  int Update() override;

  // Clipped to 0..32; kept until the next Initialize.
  void SetButtonMax(int count);
  int ButtonCount() const { return buttonCount_; }
  bool Valid() const { return valid_; }
  int Id() const { return id_; }
  uint32_t XLow() const { return xLow_; }
  uint32_t XHigh() const { return xHigh_; }
  uint32_t YLow() const { return yLow_; }
  uint32_t YHigh() const { return yHigh_; }

 private:
  // Opens the selected joystick that no one holds; 0, 1 or 2 as Initialize.
  int Attach();
  void Detach();
  bool Read(bool extended, uint32_t* x, uint32_t* y, uint32_t* buttons) const;
  static int WatchEvents(void* self, SDL_Event* event);

  int selector_;
  bool valid_ = false;
  bool started_ = false;    // SDL's joystick subsystem is ours
  int id_ = -1;
  int buttonCount_ = 2;
  uint32_t xLow_ = 0, xHigh_ = 0, yLow_ = 0, yHigh_ = 0;
  _SDL_Joystick* stick_ = nullptr;
  int32_t instance_ = -1;
  int seenDevices_ = -1;  // joystick count at the last look
};

}  // namespace tv
