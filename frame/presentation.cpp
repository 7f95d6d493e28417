#include "frame/presentation.h"

#include <algorithm>
#include <cstdint>

namespace tv {
namespace {

// Percent of the fitted width that a whole multiple must reach.
constexpr int kSharpShare = 85;

}  // namespace

PresentRect FitPicture(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight) {
  PresentRect r;
  if (outputWidth <= 0 || outputHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return r;
  if (int64_t(outputWidth) * pictureHeight <= int64_t(outputHeight) * pictureWidth) {
    r.w = outputWidth;
    r.h = std::max(1, int(int64_t(outputWidth) * pictureHeight / pictureWidth));
  } else {
    r.h = outputHeight;
    r.w = std::max(1, int(int64_t(outputHeight) * pictureWidth / pictureHeight));
  }
  // A whole multiple keeps every pixel sharp; it is taken when it is nearly
  // as large as the fitted picture, so a full screen is still filled.
  const int k = std::min(outputWidth / pictureWidth, outputHeight / pictureHeight);
  if (k >= 1 && int64_t(pictureWidth) * k * 100 >= int64_t(r.w) * kSharpShare) {
    r.w = pictureWidth * k;
    r.h = pictureHeight * k;
  }
  r.x = (outputWidth - r.w) / 2;
  r.y = (outputHeight - r.h) / 2;
  return r;
}

int PictureCoordinate(int v, int origin, int size, int picture) {
  int64_t scaled = (int64_t(v) - origin) * picture;
  int64_t q = scaled >= 0 ? scaled / size : -((-scaled + size - 1) / size);
  return static_cast<int>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

bool PictureFromOutput(const PresentRect& target, int pictureWidth, int pictureHeight, int x, int y, int* px, int* py) {
  if (target.w <= 0 || target.h <= 0) {
    *px = *py = 0;
    return false;
  }
  int mx = PictureCoordinate(x, target.x, target.w, pictureWidth);
  int my = PictureCoordinate(y, target.y, target.h, pictureHeight);
  bool inside = mx >= 0 && my >= 0 && mx < pictureWidth && my < pictureHeight;
  *px = std::clamp(mx, 0, pictureWidth - 1);
  *py = std::clamp(my, 0, pictureHeight - 1);
  return inside;
}

}  // namespace tv
