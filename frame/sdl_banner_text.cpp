/*
 * Writes text into a device context pixel by pixel: fontconfig names a font file, SDL_ttf opens it
 * and renders the glyphs, and DrawBannerText copies the set pixels in the caller's colour. The
 * face is opened on the first call and kept from then on.
 */
#include "frame/sdl_banner_text.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <string>

#include "graphics/device_context.h"

namespace tv {
namespace {

// The height of the window system's default font.
constexpr int kPointSize = 16;

std::string DefaultFace() {
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic"));
  if (pattern == nullptr) return file;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* path = nullptr;
  // The path belongs to the match pattern, so it is copied into the string before that pattern is
  // destroyed.
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

TTF_Font* Face() {
  // Initialised once, so a failed lookup is remembered as null too and not tried again.
  static TTF_Font* face = []() -> TTF_Font* {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return nullptr;
    std::string file = DefaultFace();
    return file.empty() ? nullptr : TTF_OpenFont(file.c_str(), kPointSize);
  }();
  return face;
}

}  // namespace

bool DrawBannerText(DeviceContext& dc, int x, int y, std::string_view text, uint32_t rgb) {
  TTF_Font* face = Face();
  if (face == nullptr) return false;
  std::string line(text);
  // A solid rendering: every pixel is in or out, as text drawn on a
  // transparent background is.
  SDL_Surface* glyphs = TTF_RenderUTF8_Solid(face, line.c_str(), SDL_Color{255, 255, 255, 255});
  if (glyphs == nullptr) return false;
  const auto* pixels = static_cast<const uint8_t*>(glyphs->pixels);
  for (int row = 0; row < glyphs->h; ++row) {
    for (int col = 0; col < glyphs->w; ++col) {
      // The surface holds one palette index per byte, 0 for background; rows are pitch bytes
      // apart, which may exceed the width.
      if (pixels[row * glyphs->pitch + col] != 0) dc.SetPixel(x + col, y + row, rgb);
    }
  }
  SDL_FreeSurface(glyphs);
  return true;
}

}  // namespace tv
