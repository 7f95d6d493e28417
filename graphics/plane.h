// A plane: an off-screen image in the screen's format, loaded from a file or
// drawn into, with its colour key. A plane remembers the file it came from so
// that it can reload its pixels after the display is rebuilt. Every live
// plane is in the plane registry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/blend_kernels.h"
#include "graphics/palette.h"
#include "graphics/surface.h"

namespace tv {

class DeviceContext;

class CPlane {
 public:
  CPlane();
  virtual ~CPlane();
  CPlane(const CPlane&) = delete;
  CPlane& operator=(const CPlane&) = delete;

  // Releases surface and palette and loads the pixels again from the file
  // names; a plane without a name keeps no surface.
  virtual int32_t Restore();

  const SurfacePtr& GetSurface() const { return m_lpSurface; }
  const std::shared_ptr<Palette>& GetPalette() const { return palette_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // File names are Shift-JIS system paths.
  int32_t LoadBitmap(std::string_view file, bool usePalette);
  int32_t LoadBitmapW(std::string_view fileFor8Bits, std::string_view fileForOthers, bool usePalette);
  int32_t LoadBitmapFile(std::string_view file, bool usePalette);
  int32_t Release();
  int32_t GetSize(int32_t* width, int32_t* height) const;
  int32_t SetColorKeyRGB(uint32_t rgb);
  int32_t SetColorKeyPos(int32_t x, int32_t y);
  int32_t ApplyColorKey();
  int32_t EnableBlendColorKey(bool on);
  int32_t SetSystemMemory(bool on);
  int32_t CreatePlane(int32_t width, int32_t height);
  int32_t CreateSurface(int32_t width, int32_t height);
  int32_t BeginPaint(DeviceContext** out);
  int32_t EndPaint();
  int32_t SaveBitmapFile(std::string_view file, const Rect& r);
  void ClearMSB();
  int32_t SwapToSecondary();

  // The blit family: this plane onto the secondary.
  int32_t Blt(int32_t x, int32_t y);
  int32_t BltRect(int32_t x, int32_t y, const Rect& s);
  int32_t BltFast(int32_t x, int32_t y);
  int32_t BltFastRect(int32_t x, int32_t y, const Rect& s);
  int32_t ClipBlt(int32_t x, int32_t y, const Rect& c);
  int32_t ClipBltRect(int32_t x, int32_t y, const Rect& s, const Rect& c);
  int32_t ClipBltFast(int32_t x, int32_t y, const Rect& c);
  int32_t ClipBltFastRect(int32_t x, int32_t y, const Rect& s, const Rect& c);
  int32_t BlendBlt(int32_t x, int32_t y, const BlendWeights& w);
  int32_t BlendBltRect(int32_t x, int32_t y, const Rect& s, const BlendWeights& w);
  int32_t ClipBlendBlt(int32_t x, int32_t y, const BlendWeights& w, const Rect& c);
  int32_t ClipBlendBltRect(int32_t x, int32_t y, const Rect& s, const BlendWeights& w, const Rect& c);
  int32_t BltR(int32_t x, int32_t y, double fx, double fy);
  int32_t BltRectR(int32_t x, int32_t y, const Rect& s, double fx, double fy);
  int32_t BltFastR(int32_t x, int32_t y, double fx, double fy);
  int32_t BltFastRectR(int32_t x, int32_t y, const Rect& s, double fx, double fy);
  int32_t ClipBltR(int32_t x, int32_t y, const Rect& c, double fx, double fy);
  int32_t ClipBltRectR(int32_t x, int32_t y, const Rect& s, const Rect& c, double fx, double fy);
  int32_t ClipBltFastR(int32_t x, int32_t y, const Rect& c, double fx, double fy);
  int32_t ClipBltFastRectR(int32_t x, int32_t y, const Rect& s, const Rect& c, double fx, double fy);
  int32_t BlendBltR(int32_t x, int32_t y, const BlendWeights& w, double fx, double fy);
  int32_t BlendBltRectR(int32_t x, int32_t y, const Rect& s, const BlendWeights& w, double fx, double fy);
  int32_t ClipBlendBltR(int32_t x, int32_t y, const BlendWeights& w, const Rect& c, double fx, double fy);
  int32_t ClipBlendBltRectR(int32_t x, int32_t y, const Rect& s, const BlendWeights& w, const Rect& c, double fx,
                            double fy);

  // The cores every form goes through.
  int32_t CopyCore(int32_t x, int32_t y, Rect s, const Rect& c, bool keyed);
  int32_t ScaledCopyCore(int32_t x, int32_t y, Rect s, const Rect& c, double fx, double fy, bool keyed);
  int32_t BlendCore(int32_t x, int32_t y, Rect s, const BlendWeights& w, const Rect& c);
  int32_t ScaledBlendCore(int32_t x, int32_t y, Rect s, const BlendWeights& w, const Rect& c, double fx, double fy);

  // Pixel effects on this plane's own pixels.
  int32_t FlushBlt(const Rect& r);
  int32_t MosaicBlt(const Rect& r, int32_t size);

  Rect Whole() const { return {0, 0, width_, height_}; }
  bool RedrawOnPaletteChange() const { return redrawOnPaletteChange_; }
  bool BlendColorKey() const { return blendColorKey_; }
  const std::string& FileName() const { return fileName_; }

 protected:
  void ReleaseSurfaceAndPalette();
  int32_t LoadOtherFormat(const uint8_t* data, uint32_t size, std::string_view file, bool usePalette);

  bool usePalette_ = true;
  SurfacePtr m_lpSurface;
  std::shared_ptr<Palette> palette_;
  int32_t width_ = 0, height_ = 0;
  std::string fileName_;
  std::string fileName2_;
  bool twoFiles_ = false;
  bool redrawOnPaletteChange_ = false;
  bool keyByPosition_ = true;
  uint32_t keyColor_ = 0;
  int32_t keyX_ = 0, keyY_ = 0;
  std::unique_ptr<DeviceContext> paintDC_;
  bool blendColorKey_ = false;
  bool systemMemory_ = false;

 private:
  friend void ReleaseAllPlanes();
  friend void RestoreAllPlanes();
  friend void RestorePlanesForPaletteChange();
  CPlane* prev_ = nullptr;
  CPlane* next_ = nullptr;
};

// The plane registry, around display changes.
void ReleaseAllPlanes();
void RestoreAllPlanes();
void RestorePlanesForPaletteChange();
size_t RegisteredPlaneCount();

// The plane RealizePalette selected; destroying it clears it.
CPlane* PalettePlane();
void SetPalettePlane(CPlane* plane);

// The raw value a surface holds after the drawing layer painted `rgb` into
// it, cut to its bit count and its colour masks (0 on 8-bit surfaces);
// 0xFFFFFFFF when the surface cannot be locked.
uint32_t ColorMatch(Surface* surface, uint32_t rgb);
// The raw pixel at (x, y), masked with the colour masks except on 8 bits;
// 0xFFFFFFFF outside the surface or when it cannot be locked.
uint32_t DDGetPixel(Surface* surface, int32_t x, int32_t y);

}  // namespace tv
