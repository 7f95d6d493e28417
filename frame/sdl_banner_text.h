// The one line of text the frame writes itself: the paused banner, drawn
// with the desktop's default Japanese face (through fontconfig and
// SDL_ttf), white and with a transparent background.
#pragma once

#include <string_view>

namespace tv {

class DeviceContext;

// Paints `text` (ASCII) with its top-left corner at (x, y); false when no
// face could be opened.
bool DrawBannerText(DeviceContext& dc, int x, int y, std::string_view text, uint32_t rgb);

}  // namespace tv
