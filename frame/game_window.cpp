#include "frame/game_window.h"

#include "files/shift_jis.h"
#include "base/error_log.h"

namespace tv {

WindowHandle CGameWindow::Create(WindowSystem& system, std::string_view caption, bool fullScreen, int width, int height) {
  WindowSpec spec;
  spec.title = std::string(caption);
  spec.background = background;
  if (fullScreen) {
    spec.style = window_style::kFullScreen;
    spec.x = 0;
    spec.y = 0;
    system.DesktopSize(&spec.width, &spec.height);
  } else {
    spec.style = style;
    spec.x = x;
    spec.y = y;
    spec.width = width;
    spec.height = height;
  }
  window = system.CreateWindow(spec);
  if (window == 0) {
    ErrorLog(Sjis("CGameWindowでCreateWindowに失敗。"));
    return 0;
  }
  if (!fullScreen) system.SetClientSize(window, width, height);
  system.Show(window, true);
  // A new window of the running game takes the foreground, as players expect.
  system.Raise(window);
  return window;
}

}  // namespace tv
