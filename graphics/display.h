// The display: the visible screen, the secondary into which every drawing
// operation writes, the display mode, the per-frame sequence that makes a
// finished frame visible, the fill colour, the brightness, the screen palette
// of 8-bit modes and the backup plane. One object for the process; the
// application frame owns it and makes it current.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/window_messages.h"  // the codes OnWindowMessage takes
#include "graphics/display_device.h"
#include "graphics/palette.h"
#include "graphics/surface.h"
#include "graphics/surface_provider.h"

namespace tv {

class CPlane;
class DeviceContext;

using DrawCallback = void (*)();
using GdiCallback = void (*)(DeviceContext& dc);

enum class BrightnessPhase : uint8_t { kBeforePresentation, kAfterPresentation };

class CDirectDraw {
 public:
  CDirectDraw();
  ~CDirectDraw();
  CDirectDraw(const CDirectDraw&) = delete;
  CDirectDraw& operator=(const CDirectDraw&) = delete;

  // The display that script functions and planes use; the frame sets it.
  static CDirectDraw* Current();
  static void SetCurrent(CDirectDraw* display);

  // The platform side (window, desktop, presentation); set before Initialize.
  // It must outlive the display, or be set to null before it goes.
  void SetPlatform(DisplayDevice* platform) { platform_ = platform; }
  DisplayDevice* Platform() const { return platform_; }

  // Creates the display device for the platform's window and the first
  // display; `backgroundFill` is the raw fill of the window's background
  // (0 black, 0xFFFFFFFF white, 0x80808080 grey).
  int32_t Initialize(uint32_t backgroundFill = 0);
  int32_t Terminate();

  int32_t SetDisplay(int32_t mode, int32_t width, int32_t height, int32_t fullScreenDepth);
  int32_t ResetDisplay();
  void BeginChangeDisplay();
  void SetupDisplay(int32_t mode, int32_t width, int32_t height, int32_t depth);
  int32_t EndChangeDisplay();
  int32_t InstallPalette();
  // The display-mode codes of ChangeDisplayMode (initially 0 and 1).
  void SetDisplayModeCodes(int32_t codeA, int32_t codeB);
  int32_t ChangeDisplayMode(int32_t choice);

  void DrawFrame();
  void PresentSecondary();
  void RealizeBrightness(int32_t brightness, BrightnessPhase phase);
  int32_t RestoreSurface();
  void ShowGdiSurface();

  // A device context on the secondary; 1 without secondary, 2 when refused.
  int32_t BeginPaintSecondary(DeviceContext** out);
  int32_t EndPaintSecondary();
  int32_t ClearSecondary();
  int32_t ClearSecondaryRect(Rect r);

  int32_t SetFillColor(uint32_t raw);
  uint32_t SetFillColorRGB(uint32_t rgb);
  void SetBrightness(int32_t b);
  int32_t RealizePalette(CPlane* plane);
  void FlushPalette();
  void SetSystemMemoryUse(bool on);
  int32_t SetSecondaryOffset(int32_t x, int32_t y);
  void SetUseFlip(bool on) { useFlip_ = on; }
  // The style word of the main window in window mode (the window options').
  void SetWindowStyle(uint32_t style) { windowStyle_ = style; }
  void SetCursorVisible(bool visible);
  int32_t GetBrightness() const { return brightness_; }
  int32_t GetDepth() const { return depth_; }

  int32_t OnWindowMessage(uint32_t message, uint32_t wParam);

  // The three callback lists of DrawFrame (the layer list is their user).
  void AddDrawCallback(DrawCallback f) { drawCallbacks_.push_back(f); }
  void RemoveDrawCallback(DrawCallback f);
  void AddGdiCallback(GdiCallback f) { gdiCallbacks_.push_back(f); }
  void RemoveGdiCallback(GdiCallback f);
  void AddLateCallback(DrawCallback f) { lateCallbacks_.push_back(f); }
  void RemoveLateCallback(DrawCallback f);
  bool HasDrawCallback(DrawCallback f) const;
  bool HasGdiCallback(GdiCallback f) const;

  // The backup plane.
  int32_t EnableBackupPlane();
  int32_t DisableBackupPlane();
  int32_t SnapToBackupPlane();
  int32_t BltFromBackupPlane();
  int32_t SaveBackupPlane(std::string_view file);
  CPlane* BackupPlane() const { return backupPlane_.get(); }
  bool SnapshotPending() const { return snapshotPending_; }

  // State that planes and blits use.
  SurfaceProvider* Device() const { return device_.get(); }  // none before Initialize
  const SurfacePtr& Secondary() const { return secondary_; }
  SurfacePtr& SecondarySlot() { return secondary_; }
  const SurfacePtr& Screen() const { return screen_; }
  int32_t& ScreenWidth() { return screenWidth_; }
  int32_t& ScreenHeight() { return screenHeight_; }
  int32_t Mode() const { return mode_; }
  bool FlipInUse() const { return flipInUse_; }
  uint32_t FillColor() const { return fillColor_; }
  int32_t FillColorRGB() const { return fillColorRgb_; }
  bool BrightnessDirty() const { return brightnessDirty_; }
  const std::shared_ptr<Palette>& ScreenPalette() const { return paletteMain_; }
  // Off-screen surface in the screen's format.
  SurfacePtr CreateOffscreen(int32_t width, int32_t height, bool systemMemory, int32_t* result = nullptr);
  // The colours a device context on `surface` matches against (8-bit: its
  // attached palette, else the screen's; both through the system palette).
  void ContextColors(const Surface& surface, uint32_t out[256]) const;
  // A device context on a surface, or null when the surface is lost.
  std::unique_ptr<DeviceContext> MakeContext(const SurfacePtr& surface) const;

 private:
  void ReleaseScreen();
  void AttachScreenPalette();
  void PresentScreen();
  void Fill(const Rect& r);
  bool Present(const Rect& source, int32_t x, int32_t y, bool clip);

  DisplayDevice* platform_ = nullptr;
  std::vector<DrawCallback> drawCallbacks_;
  std::vector<GdiCallback> gdiCallbacks_;
  std::vector<DrawCallback> lateCallbacks_;
  std::unique_ptr<SurfaceProvider> device_;  // m_lpDirectDraw
  SurfacePtr screen_;
  SurfacePtr backBuffer_;  // the second surface of a flip chain
  std::shared_ptr<Palette> paletteMain_;  // m_lpPaletteMain
  int32_t mode_ = 1;
  int32_t fullScreenDepth_ = 0;
  int32_t depth_ = 0;
  bool useFlip_ = true;
  bool flipInUse_ = false;
  bool secondaryInSystemMemory_ = false;
  uint32_t fillColor_ = 0;
  int32_t fillColorRgb_ = -1;
  bool brightnessDirty_ = false;
  int32_t brightness_ = 256;
  std::unique_ptr<CPlane> backupPlane_;
  bool snapshotPending_ = false;
  int32_t offsetX_ = 0, offsetY_ = 0;
  bool changing_ = false;
  std::unique_ptr<DeviceContext> paintDC_;
  bool cursorShown_ = true;
  bool inputMethodDetached_ = false;
  uint32_t windowStyle_ = window_style::kGameWindow;
  bool clipper_ = false;
  int32_t flips_ = 0;  // flips since the chain was made (odd: the other buffer shows)
  int32_t codeA_ = 0, codeB_ = 1;

  int32_t screenWidth_ = 640, screenHeight_ = 480;
  SurfacePtr secondary_;  // lpSecondary
  // The system palette the screen's explicit entries refer to.
  PaletteTable systemPalette_;
};

// The colour depth of the desktop device, asked from the platform at every
// call (32 when no platform is attached yet).
int32_t GetBpp();

}  // namespace tv
