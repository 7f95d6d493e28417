// The per-frame sequence: callbacks, brightness, snapshot, presentation.
#include <algorithm>

#include "graphics/blend_kernels.h"
#include "graphics/device_context.h"
#include "graphics/display.h"
#include "graphics/failure_log.h"
#include "graphics/plane.h"
#include "graphics/surface_blit.h"

namespace tv {
namespace {

// Offsets beyond this push the whole picture off the screen all the same.
constexpr int32_t kMaxOffset = 1 << 20;

}  // namespace

// Draw callbacks run first, then the GDI callbacks, so GDI output lies over what the draw
// callbacks drew. The late callbacks run only on frames that are presented, after the brightness
// pass over the secondary surface, so what they draw there is not dimmed on depths other than 8.
void CDirectDraw::DrawFrame() {
  if (screen_ == nullptr || secondary_ == nullptr) return;
  // Copies, so that a callback may change the lists for the next frame.
  for (DrawCallback f : std::vector<DrawCallback>(drawCallbacks_)) f();
  if (!gdiCallbacks_.empty()) {
    DeviceContext* dc = nullptr;
    // BeginPaintSecondary returns 0 on success. Only then is dc usable and EndPaintSecondary owed.
    if (BeginPaintSecondary(&dc) == 0) {
      for (GdiCallback f : std::vector<GdiCallback>(gdiCallbacks_)) f(*dc);
      EndPaintSecondary();
    }
  }
  RealizeBrightness(brightness_, BrightnessPhase::kBeforePresentation);
  // A snapshot frame ends here: the finished picture goes to the backup plane, the secondary
  // surface is cleared, and neither the late callbacks nor the presentation run, so the window
  // keeps its previous picture. The request is used up even when there is no backup plane to copy
  // to.
  if (snapshotPending_) {
    if (backupPlane_ != nullptr && backupPlane_->GetSurface() != nullptr && secondary_ != nullptr) {
      BltFast(*backupPlane_->GetSurface(), 0, 0, *secondary_, {0, 0, screenWidth_, screenHeight_}, false);
    }
    snapshotPending_ = false;
    ClearSecondary();
    return;
  }
  for (DrawCallback f : std::vector<DrawCallback>(lateCallbacks_)) f();
  PresentSecondary();
  RealizeBrightness(brightness_, BrightnessPhase::kAfterPresentation);
}

// With no offset the whole picture is swapped or copied to the screen surface. With an offset the
// visible part is copied and the uncovered edges are filled. Both ways end in PresentScreen, which
// hands the result to the platform.
void CDirectDraw::PresentSecondary() {
  if (screen_ == nullptr || secondary_ == nullptr) return;
  int32_t w = screenWidth_, h = screenHeight_;
  int32_t ox = std::clamp(offsetX_, -kMaxOffset, kMaxOffset), oy = std::clamp(offsetY_, -kMaxOffset, kMaxOffset);
  if (ox == 0 && oy == 0) {
    if (mode_ == 0 && flipInUse_ && backBuffer_ != nullptr) {
      // If either surface is lost, nothing is swapped or shown and flips_ does not count the
      // frame.
      if (screen_->IsLost() || backBuffer_->IsLost()) return;
      screen_->SwapPixels(*backBuffer_);
      ++flips_;
    } else {
      // In a window the clipper keeps the copy inside the client area.
      Present({0, 0, w, h}, 0, 0, mode_ == 1);
    }
    PresentScreen();
    return;
  }
  // Source and destination shrink by the same amount, so the copy is never scaled. On a 640x480
  // screen with offset (10, -20), source becomes {0, 20, 630, 480} and dest {10, 0, 640, 460}.
  Rect source{0, 0, w, h}, dest{0, 0, w, h};
  if (ox > 0) {
    source.right -= ox;
    dest.left += ox;
  } else {
    source.left -= ox;
    dest.right += ox;
  }
  if (oy > 0) {
    source.bottom -= oy;
    dest.top += oy;
  } else {
    source.top -= oy;
    dest.bottom += oy;
  }
  // The side bands span only the rows of dest, because the top and bottom bands already cover the
  // corners. In the example above, only the left band {0, 0, 10, 460} and the bottom band {0, 460,
  // 640, 480} have any area.
  Fill({0, 0, w, dest.top});
  Present(source, dest.left, dest.top, true);
  Fill({0, dest.top, dest.left, dest.bottom});
  Fill({dest.right, dest.top, w, dest.bottom});
  Fill({0, dest.bottom, w, h});
  PresentScreen();
}

void CDirectDraw::Fill(const Rect& r) {
  Rect c = ClipTo(r, screen_->Width(), screen_->Height());
  if (!c.Empty()) FillRect(*screen_, &c, fillColor_);
}

// Clipping cuts the destination to the screen and moves the source edges by the same amounts. A
// 640x480 source placed at x = -10 becomes source {10, 0, 640, 480} drawn at x = 0. Returns false
// when nothing lands on the screen or the copy fails.
bool CDirectDraw::Present(const Rect& source, int32_t x, int32_t y, bool clip) {
  Rect s = source;
  if (clip) {
    Rect d = ClipTo({x, y, x + s.Width(), y + s.Height()}, screen_->Width(), screen_->Height());
    if (d.Empty()) return false;
    s = {s.left + (d.left - x), s.top + (d.top - y), s.left + (d.right - x), s.top + (d.bottom - y)};
    x = d.left;
    y = d.top;
  }
  return BltFast(*screen_, x, y, *secondary_, s, false) == kSurfaceOk;
}

void CDirectDraw::PresentScreen() {
  if (platform_ == nullptr || screen_ == nullptr || screen_->IsLost()) return;
  PixelView v = screen_->View();
  // The palette lives on the stack, which is enough because the platform may use the image only
  // during Present.
  uint32_t colors[256];
  ScreenImage image{v.pixels, v.pitch, v.width, v.height, v.format, nullptr};
  if (v.format.Palettized()) {
    ContextColors(*screen_, colors);
    image.palette = colors;
  }
  platform_->Present(image);
}

// Brightness is in 1/256 steps. Other depths than 8 change the pixels of the secondary surface
// before it is presented; depth 8 scales the palette afterwards and leaves the pixels alone.
void CDirectDraw::RealizeBrightness(int32_t b, BrightnessPhase phase) {
  if (phase == BrightnessPhase::kBeforePresentation) {
    if (depth_ == 8 || b == 256) return;
    PixelView v;
    if (secondary_ == nullptr || secondary_->Lock(&v) != kSurfaceOk) {
      LogFailure("RealizeBrightnessでSurfaceのLockに失敗");
      return;
    }
    int rows = std::min(screenHeight_, v.height), cols = std::min(screenWidth_, v.width);
    if (v.format.bits == 24) {
      BrightnessTable table(b);
      // At 24 bits each channel is one byte, so a row is simply 3 * cols bytes through the same
      // table.
      for (int y = 0; y < rows; ++y) BrightenBytes(table, v.Row(y), 3 * cols);
    } else if (v.format.bits == 16 || v.format.bits == 32) {
      RowBlender darken = Brightener(v.format, b);
      for (int y = 0; y < rows; ++y) darken.Blend(v.Row(y), v.Row(y), cols);
    }
    secondary_->Unlock();
    return;
  }
  if (depth_ != 8 || paletteMain_ == nullptr || !brightnessDirty_) return;
  brightnessDirty_ = false;
  CPlane* source = PalettePlane();
  if (source == nullptr || source->GetPalette() == nullptr) return;
  constexpr int kCount = kLastGameEntry - kFirstGameEntry + 1;
  PaletteEntry entries[kCount];
  if (!source->GetPalette()->GetEntries(kFirstGameEntry, kCount, entries)) return;
  // The scaling works on a local copy of the source plane's entries. At b = 128 a channel of 200
  // becomes 200 * 128 >> 8 = 100.
  for (PaletteEntry& e : entries) {
    e.red = static_cast<uint8_t>((int64_t{e.red} * b) >> 8);
    e.green = static_cast<uint8_t>((int64_t{e.green} * b) >> 8);
    e.blue = static_cast<uint8_t>((int64_t{e.blue} * b) >> 8);
  }
  paletteMain_->SetEntries(kFirstGameEntry, kCount, entries);
  if (screen_ != nullptr && screen_->AttachedPalette() == paletteMain_) {
    AttachScreenPalette();
    // A palette is live: the screen shows its new colours at once.
    PresentScreen();
  }
}

// Calling this again keeps the existing plane and the picture in it.
int32_t CDirectDraw::EnableBackupPlane() {
  if (backupPlane_ == nullptr) {
    backupPlane_ = std::make_unique<CPlane>();
    backupPlane_->CreatePlane(screenWidth_, screenHeight_);
  }
  return 0;
}

int32_t CDirectDraw::DisableBackupPlane() {
  backupPlane_.reset();
  return 0;
}

// Only sets the request; the copy is made by the next DrawFrame that gets as far as the snapshot
// step.
int32_t CDirectDraw::SnapToBackupPlane() {
  snapshotPending_ = true;
  return 0;
}

// Returns 0 when the backup picture was drawn. Otherwise the secondary surface is cleared, so no
// old picture remains, and the result is 1.
int32_t CDirectDraw::BltFromBackupPlane() {
  if (backupPlane_ != nullptr && backupPlane_->BltFast(0, 0) == 0) return 0;
  ClearSecondary();
  return 1;
}

int32_t CDirectDraw::SaveBackupPlane(std::string_view file) {
  if (backupPlane_ == nullptr) {
    LogFailure("CPlane::SaveBitmapFileでm_lpSurface==NULL");
    return 2;
  }
  return backupPlane_->SaveBitmapFile(file, {0, 0, backupPlane_->Width(), backupPlane_->Height()});
}

}  // namespace tv
