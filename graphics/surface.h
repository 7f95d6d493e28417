// A software surface: a pixel buffer in one of the screen formats, with a
// source colour key, an attached palette and the lost state that the
// surface provider can impose (a lost surface refuses locks and copies until
// it is restored; restoring keeps size and format, not the pixels).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "graphics/palette.h"
#include "graphics/pixel_format.h"

namespace tv {

// Results of surface operations, in the values the system's display layer
// reported them with; scripts see them as the results of copies.
enum SurfaceResult : int32_t {
  kSurfaceOk = 0,
  kSurfaceInvalidParams = static_cast<int32_t>(0x80070057u),
  kSurfaceOutOfMemory = static_cast<int32_t>(0x8007000Eu),
  kSurfaceInvalidRect = static_cast<int32_t>(0x88760096u),
  kSurfaceNoColorKey = static_cast<int32_t>(0x887600D7u),
  kSurfaceOutOfVideoMemory = static_cast<int32_t>(0x8876017Cu),
  kSurfaceLost = static_cast<int32_t>(0x887601C2u),
  kSurfaceWrongMode = static_cast<int32_t>(0x8876024Bu),
};

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool operator==(const Rect&) const = default;
};

// r cut to a w x h surface (possibly empty).
inline Rect ClipTo(Rect r, int32_t w, int32_t h) {
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > w) r.right = w;
  if (r.bottom > h) r.bottom = h;
  return r;
}

// What a lock hands out: start address, row pitch in bytes, size and format.
struct PixelView {
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  int32_t width = 0, height = 0;
  PixelFormat format;

  uint8_t* Row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * pitch; }
  uint8_t* At(int x, int y) const { return Row(y) + static_cast<ptrdiff_t>(x) * format.BytesPerPixel(); }
};

enum class MemoryKind : uint8_t { kVideo, kSystem };

class SurfaceProvider;

class Surface {
 public:
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  ~Surface();

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  const PixelFormat& Format() const { return format_; }
  MemoryKind Memory() const { return memory_; }
  size_t Bytes() const { return bytes_; }

  // Lost surfaces refuse locks; the view stays valid until the surface goes.
  int32_t Lock(PixelView* out);
  void Unlock() {}
  // The view regardless of the lost state, for the provider's own copies.
  PixelView View() const;

  bool IsLost() const { return lost_; }
  int32_t Restore();

  void SetColorKey(uint32_t key) { colorKey_ = key; }
  void ClearColorKey() { colorKey_.reset(); }
  std::optional<uint32_t> ColorKey() const { return colorKey_; }

  void AttachPalette(std::shared_ptr<Palette> palette) { palette_ = std::move(palette); }
  const std::shared_ptr<Palette>& AttachedPalette() const { return palette_; }

  // Exchanges the pixels of two surfaces of one size and format (a flip).
  void SwapPixels(Surface& other);

 private:
  friend class SurfaceProvider;
  Surface(SurfaceProvider* provider, int32_t width, int32_t height, const PixelFormat& format,
          MemoryKind memory, uint8_t* pixels, int32_t pitch, size_t bytes);

  SurfaceProvider* provider_;
  int32_t width_, height_;
  PixelFormat format_;
  MemoryKind memory_;
  uint8_t* pixels_;
  int32_t pitch_;
  size_t bytes_;
  bool lost_ = false;
  std::optional<uint32_t> colorKey_;
  std::shared_ptr<Palette> palette_;
  Surface* prevLive_ = nullptr;
  Surface* nextLive_ = nullptr;
};

using SurfacePtr = std::shared_ptr<Surface>;

}  // namespace tv
