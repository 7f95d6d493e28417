/*
 * Builds, changes, restores and tears down the screen surfaces, and serves the fill, palette,
 * context and window-message requests that depend on them. A display change is a bracket:
 * BeginChangeDisplay releases the old surfaces and raises changing_, SetupDisplay attempts run
 * until one succeeds and clears it, and EndChangeDisplay reports failure if it is still raised.
 * The platform must be set before Initialize, which creates the device that surfaces come from.
 * The desktop's depth decides the surface format and whether a screen palette is installed.
 */
#include "graphics/display.h"

#include <algorithm>

#include "graphics/device_context.h"
#include "graphics/failure_log.h"
#include "graphics/plane.h"
#include "graphics/surface_blit.h"

namespace tv {
namespace {

// Not owned: a display only clears this pointer when it is itself the current one.
CDirectDraw* g_current = nullptr;

int32_t GetBppOf(DisplayDevice* platform) { return platform != nullptr ? platform->DesktopDepth() : 32; }

// Removes every occurrence, so a callback added twice is gone after one removal; one that is not
// in the list changes nothing.
template <typename F>
void RemoveAll(std::vector<F>& list, F f) {
  list.erase(std::remove(list.begin(), list.end(), f), list.end());
}

}  // namespace

CDirectDraw::CDirectDraw() : systemPalette_(StaticSystemPalette()) {}

CDirectDraw::~CDirectDraw() {
  // The backup plane and the surfaces are released before the device that creates surfaces.
  backupPlane_.reset();
  SetCursorVisible(true);
  paintDC_.reset();
  secondary_.reset();
  screen_.reset();
  backBuffer_.reset();
  device_.reset();
  if (g_current == this) g_current = nullptr;
}

CDirectDraw* CDirectDraw::Current() { return g_current; }
void CDirectDraw::SetCurrent(CDirectDraw* display) { g_current = display; }

int32_t GetBpp() {
  CDirectDraw* d = CDirectDraw::Current();
  return GetBppOf(d != nullptr ? d->Platform() : nullptr);
}

int32_t CDirectDraw::Initialize(uint32_t backgroundFill) {
  if (platform_ == nullptr) {
    LogFailure("CDirectDraw::InitializeでCoCreateInstanceに失敗");
    return 1;
  }
  device_ = std::make_unique<SurfaceProvider>();
  if (ResetDisplay() != 0) return 1;
  // Set after the display is built, so the clear during its setup still used the previous fill
  // colour.
  SetFillColor(backgroundFill);
  return 0;
}

int32_t CDirectDraw::Terminate() {
  ReleaseAllPlanes();
  paintDC_.reset();
  secondary_.reset();
  ReleaseScreen();
  // The device exists only once Initialize has found a platform, so platform_ is used unchecked
  // and must stay set until here. Failures are logged but do not stop the release, and a second
  // call skips this block.
  if (device_ != nullptr) {
    if (!platform_->SetCooperation(Cooperation::kNormalWithoutWindow)) LogFailure("DDraw:終了処理でSetCooperativeLevelに失敗");
    if (!platform_->RestoreDisplayMode()) LogFailure("DDraw:終了処理でディスプレーモード復帰失敗..");
    device_.reset();
  }
  return 0;
}

void CDirectDraw::ReleaseScreen() {
  if (screen_ != nullptr) {
    if (screen_->IsLost()) screen_->Restore();
    screen_->AttachPalette(nullptr);
  }
  clipper_ = false;
  screen_.reset();
  backBuffer_.reset();
  // Dropped with the screen because InstallPalette expects to find no palette when the next
  // display is set up.
  paletteMain_.reset();
}

// A size or depth of 0 keeps the earlier value, while the mode is always taken. Before a screen
// exists the settings are only stored, for the next ResetDisplay to use.
int32_t CDirectDraw::SetDisplay(int32_t mode, int32_t width, int32_t height, int32_t fullScreenDepth) {
  mode_ = mode;
  if (width != 0) screenWidth_ = width;
  if (height != 0) screenHeight_ = height;
  if (fullScreenDepth != 0) fullScreenDepth_ = fullScreenDepth;
  return screen_ != nullptr ? ResetDisplay() : 0;
}

int32_t CDirectDraw::ResetDisplay() {
  BeginChangeDisplay();
  if (mode_ == 0) SetupDisplay(0, screenWidth_, screenHeight_, fullScreenDepth_);
  // In mode 0 this is the fallback to a window: it returns at once if the full-screen attempt
  // succeeded, as that cleared changing_.
  SetupDisplay(1, screenWidth_, screenHeight_, 0);
  return EndChangeDisplay() != 0 ? 1 : 0;
}

void CDirectDraw::BeginChangeDisplay() {
  changing_ = true;
  ReleaseAllPlanes();
  // The context shares ownership of the secondary, so keeping it would keep the old surface alive.
  paintDC_.reset();
  // A back buffer goes with its chain; an off-screen secondary goes now.
  secondary_.reset();
  ReleaseScreen();
  if (mode_ == 1 && device_ != nullptr) {
    if (!platform_->SetCooperation(Cooperation::kNormalWithoutWindow)) LogFailure("ChangeDisplayModeでSetCooperativeLevelに失敗..");
    if (!platform_->RestoreDisplayMode()) LogFailure("ChangeDisplayModeでRestoreDisplayModeに失敗..");
  }
}

void CDirectDraw::SetupDisplay(int32_t mode, int32_t width, int32_t height, int32_t depth) {
  // A failed attempt returns with changing_ still raised, which is what lets the next call in a
  // sequence try other settings.
  if (!changing_ || device_ == nullptr) return;
  if (mode == 0) {
    if (!platform_->SetCooperation(Cooperation::kExclusiveFullScreen)) {
      LogFailure("DirectDrawのSetCooperativeLevelにDDSC_EXCLUSIVEで失敗");
      return;
    }
    if (!platform_->SetDisplayMode(width, height, depth)) {
      LogFailure("DirectDrawのSetDisplayModeに失敗");
      return;
    }
  } else if (!platform_->SetCooperation(Cooperation::kNormal)) {
    LogFailure("DirectDrawのSetCooperativeLevelにDDSC_NORMALで失敗");
    return;
  }
  flipInUse_ = useFlip_ && mode == 0;
  // The format follows the depth the platform reports after the mode switch, not the depth
  // argument.
  PixelFormat format = PixelFormat::ForDepth(platform_->DesktopDepth());
  MemoryKind secondaryMemory = secondaryInSystemMemory_ ? MemoryKind::kSystem : MemoryKind::kVideo;
  // Runs at most twice. If either surface of a flip chain cannot be made, the second pass tries a
  // single screen surface; failing without a chain ends the attempt.
  for (;;) {
    screen_ = device_->Create(width, height, format, MemoryKind::kVideo);
    if (screen_ != nullptr && flipInUse_) {
      // A chain flips in video memory, whatever the secondary was asked for.
      backBuffer_ = device_->Create(width, height, format, MemoryKind::kVideo);
      if (backBuffer_ == nullptr) screen_.reset();
    }
    if (screen_ != nullptr) break;
    LogFailure("DirectDrawのCreateSurfaceに失敗");
    if (!flipInUse_) return;
    flipInUse_ = false;
  }
  flips_ = 0;
  clipper_ = mode == 1;
  if (flipInUse_) {
    // With a chain the secondary is the back buffer itself, so both pointers share one surface.
    secondary_ = backBuffer_;
  } else {
    secondary_ = device_->Create(width, height, format, secondaryMemory);
    if (secondary_ == nullptr) {
      LogFailure("DirectDrawのCreateSurfaceに失敗");
      return;
    }
  }
  // A fill colour given as RGB is matched to the new format: its old raw
  // value would show another colour there.
  if (fillColorRgb_ != -1) SetFillColorRGB(static_cast<uint32_t>(fillColorRgb_));
  ClearSecondary();
  // Stored before InstallPalette runs, because that builds a different table for window mode.
  mode_ = mode;
  screenWidth_ = width;
  screenHeight_ = height;
  depth_ = GetBppOf(platform_);
  changing_ = false;
  if (depth_ == 8) InstallPalette();
}

int32_t CDirectDraw::EndChangeDisplay() {
  if (changing_) {
    LogFailure("BeginChangeDisplay～EndChangeDisplayに失敗");
    return 1;
  }
  // Planes were released when the change began, so they are restored only now that new surfaces
  // exist.
  RestoreAllPlanes();
  brightnessDirty_ = true;
  SetCursorVisible(mode_ == 1);
  if (mode_ == 0) {
    platform_->SetWindowStyle(window_style::kFullScreen);
    platform_->ShowWindow();
    // The flag remembers the detachment, so repeated full-screen changes detach only once and a
    // return to window mode reattaches only what was detached.
    if (!inputMethodDetached_) {
      platform_->SetInputMethodAttached(false);
      inputMethodDetached_ = true;
    }
  } else {
    platform_->SetClientSize(screenWidth_, screenHeight_);
    platform_->SetWindowStyle(windowStyle_);
    platform_->ShowWindow();
    if (inputMethodDetached_) {
      platform_->SetInputMethodAttached(true);
      inputMethodDetached_ = false;
    }
  }
  return 0;
}

int32_t CDirectDraw::InstallPalette() {
  PaletteTable t{};
  if (mode_ == 1) {
    for (int i = 0; i < kFirstGameEntry; ++i) t[i] = SystemReference(i);
    for (int i = kLastGameEntry + 1; i < 256; ++i) t[i] = SystemReference(i);
  } else {
    // The system palette with its static colours, entries 10-19 over 246-255.
    const PaletteTable& fixed = StaticSystemPalette();
    for (int i = 0; i < kFirstGameEntry; ++i) systemPalette_[i] = fixed[i];
    for (int i = kLastGameEntry + 1; i < 256; ++i) systemPalette_[i] = fixed[i];
    t = systemPalette_;
    std::copy_n(t.begin() + 10, 10, t.begin() + 246);
  }
  for (int i = 0; i <= kLastGameEntry - kFirstGameEntry; ++i) {
    // Bits 4-6 of the index give eight reds, bits 2-3 four greens and bits 0-1 four blues: 37
    // becomes (72, 85, 85) and 127 becomes white. Index 128 comes out black, and later ones are
    // sent to 0, which is black too.
    int j = i <= 128 ? i : 0;
    t[kFirstGameEntry + i] = {static_cast<uint8_t>(((j >> 4) & 7) * 255 / 7), static_cast<uint8_t>(((j >> 2) & 3) * 255 / 3),
                              static_cast<uint8_t>((j & 3) * 255 / 3), kPaletteReserved | kPaletteNoCollapse};
  }
  if (paletteMain_ != nullptr) {
    LogFailure("なぜにCDirectDraw::InstallPaletteでm_lpPaletteMain!=NULL?");
    paletteMain_.reset();
  }
  paletteMain_ = std::make_shared<Palette>(t);
  // On failure the new palette stays in paletteMain_, only unattached.
  if (screen_ == nullptr || (screen_->IsLost() && screen_->Restore() != kSurfaceOk)) {
    LogFailure("DirectDrawInitでSetPaletteに失敗");
    return 1;
  }
  AttachScreenPalette();
  return 0;
}

// Needs both a screen and paletteMain_; the callers check for them.
void CDirectDraw::AttachScreenPalette() {
  screen_->AttachPalette(paletteMain_);
  // Realizing the palette puts its own colours into the system palette.
  for (int i = 0; i < 256; ++i) {
    const PaletteEntry& e = (*paletteMain_)[i];
    // Explicit entries refer to the system palette instead of holding a colour, so copying them
    // would overwrite the colours they refer to.
    if (!(e.flags & kPaletteExplicit)) systemPalette_[i] = {e.red, e.green, e.blue, 0};
  }
}

void CDirectDraw::SetDisplayModeCodes(int32_t codeA, int32_t codeB) {
  codeA_ = codeA;
  codeB_ = codeB;
}

int32_t CDirectDraw::ChangeDisplayMode(int32_t choice) {
  if (choice != 1 && choice != 2) return 1;
  int32_t code = choice == 1 ? codeA_ : codeB_;
  // Code 0 means a window; the zeros keep the present size and depth settings.
  if (code == 0) return SetDisplay(1, 0, 0, 0);
  // The full-screen depths each code tries in turn before a window.
  static const std::vector<int32_t> kDepths[] = {{8, 16, 24, 32}, {16, 24, 32}, {24, 32}, {32}};
  // Code 3 picks {24, 32}; any code outside 2 to 4 takes the full list, starting at 8.
  const std::vector<int32_t>& depths = kDepths[code >= 2 && code <= 4 ? code - 1 : 0];
  BeginChangeDisplay();
  // The first depth that works clears changing_, which turns the remaining calls, including the
  // window fallback, into no-ops.
  for (int32_t depth : depths) SetupDisplay(0, 640, 480, depth);
  SetupDisplay(1, 640, 480, 0);
  return EndChangeDisplay();
}

int32_t CDirectDraw::RestoreSurface() {
  bool screenLost = screen_ != nullptr && (screen_->IsLost() || (backBuffer_ != nullptr && backBuffer_->IsLost()));
  bool secondaryLost = secondary_ != nullptr && secondary_->IsLost();
  if (!screenLost && !secondaryLost) return 0;
  // The screen comes back before its back buffer, and both before the secondary. If any of them
  // cannot be restored, the whole display is rebuilt.
  if (screen_ != nullptr &&
      (screen_->Restore() != kSurfaceOk || (backBuffer_ != nullptr && backBuffer_->Restore() != kSurfaceOk))) {
    return ResetDisplay();
  }
  if (screen_ != nullptr && secondary_ != nullptr && secondary_->Restore() != kSurfaceOk) {
    LogFailure("RestoreSurface lpSecondaryがLostしてまっせー");
    return ResetDisplay();
  }
  // Needed only on this path, since ResetDisplay restores the planes through EndChangeDisplay.
  RestoreAllPlanes();
  return 0;
}

// The context belongs to paintDC_, so the pointer handed out is valid only until
// EndPaintSecondary, the next successful call here or a display change. On failure *out stays
// null.
int32_t CDirectDraw::BeginPaintSecondary(DeviceContext** out) {
  *out = nullptr;
  if (secondary_ == nullptr) {
    LogFailure("CDirectDraw::BeginPaintSecondaryでlpSecondaryがNULL");
    return 1;
  }
  std::unique_ptr<DeviceContext> dc = MakeContext(secondary_);
  // MakeContext refuses a lost surface, so one restore is tried before giving up.
  if (dc == nullptr) {
    secondary_->Restore();
    dc = MakeContext(secondary_);
    if (dc == nullptr) {
      LogFailure("BeginPaintSecondaryでGetDCに失敗");
      return 2;
    }
  }
  paintDC_ = std::move(dc);
  *out = paintDC_.get();
  return 0;
}

int32_t CDirectDraw::EndPaintSecondary() {
  if (secondary_ == nullptr) return 1;
  paintDC_.reset();
  return 0;
}

int32_t CDirectDraw::ClearSecondary() {
  if (secondary_ == nullptr) return 1;
  return FillRect(*secondary_, nullptr, fillColor_) == kSurfaceOk ? 0 : 2;
}

int32_t CDirectDraw::ClearSecondaryRect(Rect r) {
  if (secondary_ == nullptr) return 1;
  r = ClipTo(r, screenWidth_, screenHeight_);
  return FillRect(*secondary_, &r, fillColor_) == kSurfaceOk ? 0 : 2;
}

int32_t CDirectDraw::SetFillColor(uint32_t raw) {
  fillColor_ = raw;
  // -1 marks a raw colour, which later format or palette changes leave as it is.
  fillColorRgb_ = -1;
  return 0;
}

uint32_t CDirectDraw::SetFillColorRGB(uint32_t rgb) {
  fillColor_ = ColorMatch(secondary_.get(), rgb);
  // The RGB value is kept so that the colour can be matched again when the format or palette
  // changes.
  fillColorRgb_ = static_cast<int32_t>(rgb);
  return fillColor_;
}

void CDirectDraw::SetBrightness(int32_t b) {
  if (b == brightness_) return;
  brightnessDirty_ = true;
  brightness_ = b;
}

int32_t CDirectDraw::RealizePalette(CPlane* plane) {
  SetPalettePlane(plane);
  brightnessDirty_ = true;
  return 0;
}

void CDirectDraw::FlushPalette() {
  brightnessDirty_ = true;
  RealizeBrightness(brightness_, BrightnessPhase::kAfterPresentation);
}

void CDirectDraw::SetSystemMemoryUse(bool on) {
  if (on == secondaryInSystemMemory_) return;
  secondaryInSystemMemory_ = on;
  // The kind of memory is chosen when the secondary is created, so a change takes effect only
  // through a rebuild.
  ResetDisplay();
}

int32_t CDirectDraw::SetSecondaryOffset(int32_t x, int32_t y) {
  offsetX_ = x;
  offsetY_ = y;
  return 0;
}

void CDirectDraw::SetCursorVisible(bool visible) {
  if (visible == cursorShown_) return;
  // The state is recorded even without a platform, and a repeated request never reaches the
  // platform.
  cursorShown_ = visible;
  if (platform_ != nullptr) platform_->SetCursorShown(visible);
}

void CDirectDraw::ShowGdiSurface() {
  if (mode_ != 0 || !flipInUse_ || screen_ == nullptr || backBuffer_ == nullptr) return;
  // The surface the window system draws on is the chain's first buffer.
  if (flips_ % 2 != 0) {
    screen_->SwapPixels(*backBuffer_);
    ++flips_;
  }
  PresentScreen();
}

int32_t CDirectDraw::OnWindowMessage(uint32_t message, uint32_t wParam) {
  switch (message) {
    case wm::kPaint:
      PresentSecondary();
      break;
    case wm::kActivateApp:
      if (wParam != 0) {
        RestoreSurface();
        // Matched after the restore, which may have rebuilt the secondary whose format ColorMatch
        // is given.
        if (fillColorRgb_ != -1) SetFillColorRGB(static_cast<uint32_t>(fillColorRgb_));
      }
      break;
    case wm::kSetCursor:
      if (mode_ == 0 && platform_ != nullptr) platform_->ClearCursorShape();
      break;
    case wm::kQueryNewPalette:
      if (mode_ != 1 || screen_ == nullptr || paletteMain_ == nullptr) break;
      if (screen_->IsLost() && screen_->Restore() != kSurfaceOk) break;
      // Attaching comes first because it refreshes systemPalette_; the fill colour and the planes,
      // which depend on the palette, follow.
      AttachScreenPalette();
      FlushPalette();
      if (fillColorRgb_ != -1) SetFillColorRGB(static_cast<uint32_t>(fillColorRgb_));
      RestorePlanesForPaletteChange();
      break;
    default:
      break;
  }
  return 0;
}

void CDirectDraw::RemoveDrawCallback(DrawCallback f) { RemoveAll(drawCallbacks_, f); }
void CDirectDraw::RemoveGdiCallback(GdiCallback f) { RemoveAll(gdiCallbacks_, f); }
void CDirectDraw::RemoveLateCallback(DrawCallback f) { RemoveAll(lateCallbacks_, f); }
bool CDirectDraw::HasDrawCallback(DrawCallback f) const {
  return std::find(drawCallbacks_.begin(), drawCallbacks_.end(), f) != drawCallbacks_.end();
}
bool CDirectDraw::HasGdiCallback(GdiCallback f) const {
  return std::find(gdiCallbacks_.begin(), gdiCallbacks_.end(), f) != gdiCallbacks_.end();
}

SurfacePtr CDirectDraw::CreateOffscreen(int32_t width, int32_t height, bool systemMemory, int32_t* result) {
  if (device_ == nullptr) {
    if (result != nullptr) *result = kSurfaceInvalidParams;
    return nullptr;
  }
  // Without a screen the format falls back to the desktop's depth.
  PixelFormat format = screen_ != nullptr ? screen_->Format() : PixelFormat::ForDepth(GetBppOf(platform_));
  return device_->Create(width, height, format, systemMemory ? MemoryKind::kSystem : MemoryKind::kVideo, result);
}

void CDirectDraw::ContextColors(const Surface& surface, uint32_t out[256]) const {
  const std::shared_ptr<Palette>& attached = surface.AttachedPalette();
  const Palette* p = attached != nullptr ? attached.get() : paletteMain_.get();
  // The order of choice is the surface's own palette, then the screen's, then the system palette
  // itself.
  ResolvePalette(p != nullptr ? p->Entries() : systemPalette_, systemPalette_, out);
}

std::unique_ptr<DeviceContext> CDirectDraw::MakeContext(const SurfacePtr& surface) const {
  if (surface == nullptr || surface->IsLost()) return nullptr;
  // A local array is enough because the context copies the colours. For the same reason, a later
  // palette change does not reach a context that already exists.
  uint32_t colors[256];
  ContextColors(*surface, colors);
  return std::make_unique<DeviceContext>(surface, colors);
}

}  // namespace tv
