// The main window's creation options and its creation.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/window_system.h"

namespace tv {

class CGameWindow {
 public:
  int background = 0;  // 0 black, 1 white, other grey
  WindowHandle window = 0;
  uint32_t style = kDefaultWindowStyle;
  int x = kDefaultPosition, y = kDefaultPosition;

  // The clearing colour that matches the background.
  uint32_t FillColor() const { return background == 0 ? 0u : background == 1 ? 0xFFFFFFFFu : 0x80808080u; }

  // A window whose client area is width x height, or in full screen a
  // pop-up over the whole desktop. 0 (logged) when none can be made.
  WindowHandle Create(WindowSystem& system, std::string_view caption, bool fullScreen, int width, int height);
};

}  // namespace tv
