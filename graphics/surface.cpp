/*
 * Creates software surfaces and keeps the provider's account of them. Create links each new
 * surface at the head of a list threaded through the surfaces themselves, and the surface's
 * destructor calls Forget to unlink it and give back its video memory. LoseAll walks the same list
 * to set a flag, which Lock obeys until Restore clears it.
 */
#include "graphics/surface.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "graphics/surface_provider.h"

namespace tv {

Surface::Surface(SurfaceProvider* provider, int32_t width, int32_t height, const PixelFormat& format,
                 MemoryKind memory, uint8_t* pixels, int32_t pitch, size_t bytes)
    : provider_(provider), width_(width), height_(height), format_(format), memory_(memory),
      pixels_(pixels), pitch_(pitch), bytes_(bytes) {}

Surface::~Surface() {
  if (provider_ != nullptr) provider_->Forget(this);
  std::free(pixels_);
}

int32_t Surface::Lock(PixelView* out) {
  if (lost_) return kSurfaceLost;
  *out = View();
  return kSurfaceOk;
}

PixelView Surface::View() const { return {pixels_, pitch_, width_, height_, format_}; }

int32_t Surface::Restore() {
  if (!lost_) return kSurfaceOk;
  // A surface that has outlived its provider has no one to refuse it, so it can be restored.
  if (provider_ != nullptr && !provider_->Restorable()) return kSurfaceWrongMode;
  lost_ = false;
  std::memset(pixels_, 0, bytes_);
  return kSurfaceOk;
}

void Surface::SwapPixels(Surface& other) {
  std::swap(pixels_, other.pixels_);
  std::swap(pitch_, other.pitch_);
  // Forget subtracts bytes_, so the account of video memory stays right only if both surfaces have
  // equal sizes.
  std::swap(bytes_, other.bytes_);
}

SurfaceProvider::~SurfaceProvider() {
  // Shared pointers may keep surfaces alive longer than the provider; the null stops their
  // destructors from calling Forget on it.
  for (Surface* s = first_; s != nullptr; s = s->nextLive_) s->provider_ = nullptr;
}

SurfacePtr SurfaceProvider::Create(int32_t width, int32_t height, const PixelFormat& format,
                                   MemoryKind memory, int32_t* result) {
  int32_t dummy;
  int32_t& r = result != nullptr ? *result : dummy;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    r = kSurfaceInvalidParams;
    return nullptr;
  }
  // Rows start on 16-byte boundaries so that row loops can use wide loads.
  int64_t pitch = (static_cast<int64_t>(width) * format.BytesPerPixel() + 15) & ~int64_t{15};
  // 64 bits are needed: 32768 x 32768 at 4 bytes a pixel is 2^32. As for the pitch, 18 bytes of
  // pixels give (18 + 15) & ~15 = 32.
  int64_t bytes = pitch * height;
  if (static_cast<uint64_t>(bytes) > kMaxSurfaceBytes) {
    r = kSurfaceOutOfMemory;
    return nullptr;
  }
  size_t size = static_cast<size_t>(bytes);
  // Testing size first keeps the subtraction from wrapping below zero, and subtracting avoids a
  // sum that could overflow.
  if (memory == MemoryKind::kVideo && (size > videoLimit_ || videoUsed_ > videoLimit_ - size)) {
    r = kSurfaceOutOfVideoMemory;
    return nullptr;
  }
  auto* pixels = static_cast<uint8_t*>(std::calloc(size, 1));
  if (pixels == nullptr) {
    r = kSurfaceOutOfMemory;
    return nullptr;
  }
  auto* s = new (std::nothrow) Surface(this, width, height, format, memory, pixels,
                                       static_cast<int32_t>(pitch), size);
  if (s == nullptr) {
    // No surface exists yet to own the buffer.
    std::free(pixels);
    r = kSurfaceOutOfMemory;
    return nullptr;
  }
  if (memory == MemoryKind::kVideo) videoUsed_ += size;
  ++live_;
  s->nextLive_ = first_;
  if (first_ != nullptr) first_->prevLive_ = s;
  first_ = s;
  r = kSurfaceOk;
  return SurfacePtr(s);
}

void SurfaceProvider::Forget(Surface* s) {
  if (s->memory_ == MemoryKind::kVideo) videoUsed_ -= s->bytes_;
  --live_;
  // Without a predecessor the surface is the head of the list.
  if (s->prevLive_ != nullptr) s->prevLive_->nextLive_ = s->nextLive_;
  else first_ = s->nextLive_;
  if (s->nextLive_ != nullptr) s->nextLive_->prevLive_ = s->prevLive_;
}

void SurfaceProvider::LoseAll(bool restorable) {
  restorable_ = restorable;
  for (Surface* s = first_; s != nullptr; s = s->nextLive_) s->lost_ = true;
}

}  // namespace tv
