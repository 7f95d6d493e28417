/*
 * Manages planes: off-screen surfaces that remember the file they came from, so their pixels can
 * be dropped and read again. Planes link themselves into a global list when constructed and leave
 * it when destroyed, and the functions for releasing and restoring walk that list. Loading passes
 * through LoadBitmapFile, which converts BMP data itself, hands other formats to LoadOtherFormat
 * and finishes with the colour key. The list has no lock, so work on planes must not overlap
 * between threads.
 */
#include "graphics/plane.h"

#include <cstring>
#include <string>
#include <vector>

#include "files/file.h"
#include "graphics/bmp_reader.h"
#include "graphics/bmp_writer.h"
#include "graphics/device_context.h"
#include "graphics/display.h"
#include "graphics/failure_log.h"
#include "graphics/image_loader.h"
#include "graphics/pixel_effects.h"
#include "graphics/surface_blit.h"

namespace tv {
namespace {

// Both ends are null when no plane exists; otherwise the planes stand in order of construction.
CPlane* g_first = nullptr;
CPlane* g_last = nullptr;
size_t g_count = 0;
// Not owned; a plane that is destroyed while set here clears it.
CPlane* g_palettePlane = nullptr;

// The display when its device exists (planes refuse to load without it).
CDirectDraw* DisplayWithDevice() {
  CDirectDraw* d = CDirectDraw::Current();
  return d != nullptr && d->Device() != nullptr ? d : nullptr;
}

// Shifting a 32-bit value by 32 is undefined, hence the separate case; 16 bits give 0xFFFF.
uint32_t BitCountMask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

// A snapshot file larger than this is refused rather than built in memory.
constexpr uint64_t kMaxSnapshotBytes = uint64_t{1} << 30;

}  // namespace

CPlane::CPlane() {
  prev_ = g_last;
  if (g_last != nullptr) g_last->next_ = this;
  else g_first = this;
  g_last = this;
  ++g_count;
}

CPlane::~CPlane() {
  // A missing neighbour means this plane is an end of the list, so the list's own pointer moves
  // instead.
  if (prev_ != nullptr) prev_->next_ = next_;
  else g_first = next_;
  if (next_ != nullptr) next_->prev_ = prev_;
  else g_last = prev_;
  --g_count;
  // The paint context goes before the surface it was made for.
  paintDC_.reset();
  ReleaseSurfaceAndPalette();
  if (g_palettePlane == this) g_palettePlane = nullptr;
}

// File names and key settings stay, which is what lets RestoreAllPlanes rebuild the surfaces
// later.
void ReleaseAllPlanes() {
  for (CPlane* p = g_first; p != nullptr; p = p->next_) p->ReleaseSurfaceAndPalette();
}

void RestoreAllPlanes() {
  // Results are not looked at, so one plane that fails does not keep the rest from loading.
  for (CPlane* p = g_first; p != nullptr; p = p->next_) p->Restore();
}

void RestorePlanesForPaletteChange() {
  for (CPlane* p = g_first; p != nullptr; p = p->next_) {
    if (p->RedrawOnPaletteChange()) p->Restore();
  }
}

size_t RegisteredPlaneCount() { return g_count; }
CPlane* PalettePlane() { return g_palettePlane; }
void SetPalettePlane(CPlane* plane) { g_palettePlane = plane; }

uint32_t ColorMatch(Surface* surface, uint32_t rgb) {
  PixelView v;
  // The lock serves only to learn the pixel format. 0xFFFFFFFF reports failure, while a palettized
  // surface yields 0.
  if (surface == nullptr || surface->Lock(&v) != kSurfaceOk) return 0xFFFFFFFF;
  surface->Unlock();
  if (v.format.Palettized()) return 0;
  // In a 5-6-5 format, pure red (0x0000FF) becomes 0xF800.
  return RawFromRgb(v.format, rgb) & BitCountMask(v.format.bits) & v.format.ColorMask();
}

uint32_t DDGetPixel(Surface* surface, int32_t x, int32_t y) {
  PixelView v;
  if (surface == nullptr) return 0xFFFFFFFF;
  if (surface->Lock(&v) != kSurfaceOk) {
    LogFailure("CPlane::DDGetPixelでSurfaceのLockに失敗");
    return 0xFFFFFFFF;
  }
  surface->Unlock();
  if (x < 0 || y < 0 || x >= v.width || y >= v.height) return 0xFFFFFFFF;
  const uint8_t* p = v.Row(y);
  uint32_t value = 0;
  switch (v.format.bits) {
    // The palette index goes back unmasked: ForDepth(8) has no colour masks, so the masking below
    // would turn it into 0.
    case 8: return p[x];
    case 16: std::memcpy(&value, p + 2 * x, 2); break;
    case 24:
      // The three bytes of the pixel; the fourth of a 32-bit read is masked off.
      std::memcpy(&value, p + 3 * x, 3);
      break;
    case 32: std::memcpy(&value, p + 4 * x, 4); break;
    default: return 0xFFFFFFFF;
  }
  return value & v.format.ColorMask();
}

void CPlane::ReleaseSurfaceAndPalette() {
  m_lpSurface.reset();
  palette_.reset();
}

// Picks the file anew by the current depth, so a plane with two files follows a mode change. A
// plane with no file name, such as one from CreatePlane, is left without a surface.
int32_t CPlane::Restore() {
  ReleaseSurfaceAndPalette();
  if (twoFiles_) return LoadBitmapFile(GetBpp() == 8 ? fileName_ : fileName2_, usePalette_);
  return LoadBitmapFile(fileName_, usePalette_);
}

// A new load resets the key to the pixel at (0, 0). Restore bypasses this and so keeps a key
// chosen since. The name is stored before loading, so Restore can try again after a failure.
int32_t CPlane::LoadBitmap(std::string_view file, bool usePalette) {
  keyByPosition_ = true;
  keyX_ = keyY_ = 0;
  blendColorKey_ = false;
  twoFiles_ = false;
  fileName_ = std::string(file);
  return LoadBitmapFile(file, usePalette);
}

int32_t CPlane::LoadBitmapW(std::string_view fileFor8Bits, std::string_view fileForOthers, bool usePalette) {
  keyByPosition_ = true;
  keyX_ = keyY_ = 0;
  blendColorKey_ = false;
  twoFiles_ = true;
  fileName_ = std::string(fileFor8Bits);
  // Both names are kept, since Restore may need the other one at another depth.
  fileName2_ = std::string(fileForOthers);
  return LoadBitmapFile(GetBpp() == 8 ? fileFor8Bits : fileForOthers, usePalette);
}

// Returns 0 when done, 1 without a display device, 2 for a missing or unsupported file, 3 without
// a surface, 7 without a context and 8 when the conversion fails. LoadOtherFormat may add its
// loader's own codes.
int32_t CPlane::LoadBitmapFile(std::string_view file, bool usePalette) {
  CDirectDraw* display = DisplayWithDevice();
  if (display == nullptr) {
    LogFailure("CPlane::LoadBitmapでCDirectDraw::m_lpDirectDraw==NULL");
    return 1;
  }
  // An empty name counts as success and leaves the present surface alone, as this stands before
  // the release.
  if (file.empty()) return 0;
  ReleaseSurfaceAndPalette();
  std::string name(file);
  CFile reader;
  if (reader.Read(name.c_str()) != kReadOk) {
    LogFailure("CPlane::LoadBitmapFileで読み込むファイルが無い > ", name);
    return 2;
  }
  BmpFile bmp(reader.GetMemory(), reader.GetSize());
  // The bytes belong to reader, so the other loader has to finish with them before this function
  // returns.
  if (!bmp.IsBmp()) return LoadOtherFormat(reader.GetMemory(), reader.GetSize(), name, usePalette);

  width_ = bmp.Width();
  height_ = bmp.Height();
  m_lpSurface = display->CreateOffscreen(width_, height_, systemMemory_);
  if (m_lpSurface == nullptr) {
    LogFailure("CPlane::LoadBitmapFileのCreateSurfaceに失敗");
    return 3;
  }
  // Remembered for Restore.
  usePalette_ = usePalette;
  if (usePalette && bmp.BitCount() <= 8 && GetBpp() == 8) {
    PaletteTable table{};
    // The slots outside kFirstGameEntry to kLastGameEntry get system references before the file's
    // colour table is copied in.
    for (int i = 0; i < kFirstGameEntry; ++i) table[i] = SystemReference(i);
    for (int i = kLastGameEntry + 1; i < 256; ++i) table[i] = SystemReference(i);
    bmp.CopyColorTableForPalette(table);
    palette_ = std::make_shared<Palette>(table);
    // The conversion maps the file's colours onto the attached palette.
    m_lpSurface->AttachPalette(palette_);
  }
  std::unique_ptr<DeviceContext> dc = display->MakeContext(m_lpSurface);
  if (dc == nullptr) {
    LogFailure("CPlane::LoadBitmapFileのGetDCに失敗");
    m_lpSurface->AttachPalette(nullptr);
    return 7;
  }
  if (bmp.DrawTo(*dc) == 0) {
    LogFailure("CPlane::LoadBitmapFileのSetDIBitsToDeviceに失敗");
    m_lpSurface->AttachPalette(nullptr);
    return 8;
  }
  dc.reset();
  // The surface carries the palette only during the conversion, so the failure exits above detach
  // it too; palette_ keeps it for the plane.
  m_lpSurface->AttachPalette(nullptr);
  // DDGetPixel and ColorMatch give keys with colour bits only, so the pixels are brought to that
  // form before the key is set.
  ClearMSB();
  ApplyColorKey();
  return 0;
}

int32_t CPlane::LoadOtherFormat(const uint8_t* data, uint32_t size, std::string_view file, bool usePalette) {
  std::unique_ptr<ImageLoader> loader = FindImageLoader(data, size, file);
  if (loader == nullptr) {
    LogFailure("CPlane::LoadPlaneでBitmap以外のファイルを読んだ");
    return 2;
  }
  int32_t w = 0, h = 0;
  loader->Size(&w, &h);
  // Failures up to the drawing all report 2; after that the loader's own result is returned.
  if (CreateSurface(w, h) != 0) return 2;
  usePalette_ = usePalette;
  DeviceContext* dc = nullptr;
  if (BeginPaint(&dc) != 0) return 2;
  int32_t result = loader->Draw(*dc, 0, 0);
  // Called whether or not drawing worked, or the next BeginPaint would be refused.
  EndPaint();
  if (result == 0) ApplyColorKey();
  return result;
}

int32_t CPlane::Release() {
  ReleaseSurfaceAndPalette();
  // Without names a later Restore has nothing to load.
  fileName_.clear();
  fileName2_.clear();
  return 0;
}

int32_t CPlane::GetSize(int32_t* width, int32_t* height) const {
  // width_ and height_ outlive a released surface, so they are not reported without one.
  if (m_lpSurface == nullptr) {
    *width = *height = 0;
    return 1;
  }
  *width = width_;
  *height = height_;
  return 0;
}

// Keeps the colour as RGB, not as a raw value, so ApplyColorKey can match it again to the format
// of a reloaded surface. Without a surface nothing is stored.
int32_t CPlane::SetColorKeyRGB(uint32_t rgb) {
  if (m_lpSurface == nullptr) return 1;
  keyByPosition_ = false;
  keyColor_ = rgb;
  m_lpSurface->SetColorKey(ColorMatch(m_lpSurface.get(), rgb));
  return 0;
}

int32_t CPlane::SetColorKeyPos(int32_t x, int32_t y) {
  if (m_lpSurface == nullptr) return 1;
  keyByPosition_ = true;
  keyX_ = x;
  keyY_ = y;
  // The key is the colour at that point now; later painting there does not change it. A point
  // outside the surface passes on 0xFFFFFFFF.
  m_lpSurface->SetColorKey(DDGetPixel(m_lpSurface.get(), x, y));
  return 0;
}

// Run after each successful load, because the new surface lacks the old one's key. Failures are
// only logged, so the load still counts as done.
int32_t CPlane::ApplyColorKey() {
  if (keyByPosition_) {
    if (SetColorKeyPos(keyX_, keyY_) != 0) LogFailure("CPlane::位置指定型透過キーの設定に失敗");
  } else if (SetColorKeyRGB(keyColor_) != 0) {
    LogFailure("CPlane::色指定型透過キーの設定に失敗");
  }
  return 0;
}

int32_t CPlane::EnableBlendColorKey(bool on) {
  blendColorKey_ = on;
  return 0;
}

int32_t CPlane::SetSystemMemory(bool on) {
  // Read when the next surface is created; the present one stays as it is.
  systemMemory_ = on;
  return 0;
}

int32_t CPlane::CreatePlane(int32_t width, int32_t height) {
  if (DisplayWithDevice() == nullptr) {
    LogFailure("CPlane::CreatePlaneでCDirectDraw::m_lpDirectDraw==NULL");
    return 1;
  }
  // Forgets the old file, so Restore cannot bring its picture back over the new plane.
  fileName_.clear();
  fileName2_.clear();
  if (CreateSurface(width, height) != 0) return 2;
  FillRect(*m_lpSurface, nullptr, 0);
  // Colour 0 matches the value the surface was just filled with.
  SetColorKeyRGB(0);
  return 0;
}

int32_t CPlane::CreateSurface(int32_t width, int32_t height) {
  // The old surface goes first, so a failure leaves the plane with none; the stored size changes
  // only on success.
  m_lpSurface.reset();
  CDirectDraw* display = CDirectDraw::Current();
  if (display != nullptr) m_lpSurface = display->CreateOffscreen(width, height, systemMemory_);
  if (m_lpSurface == nullptr) {
    LogFailure("CPlane::CreateSurfaceのCreateSurfaceに失敗");
    return 1;
  }
  width_ = width;
  height_ = height;
  return 0;
}

// Returns 1 when painting is already under way, 2 without a surface and 3 without a context. The
// plane owns the context, so the pointer is valid only until EndPaint.
int32_t CPlane::BeginPaint(DeviceContext** out) {
  *out = nullptr;
  if (paintDC_ != nullptr) {
    LogFailure("CPlane::EndPaintが呼び出されていないのにBeginPaintが呼び出された");
    return 1;
  }
  if (m_lpSurface == nullptr) return 2;
  CDirectDraw* display = CDirectDraw::Current();
  if (display != nullptr) paintDC_ = display->MakeContext(m_lpSurface);
  if (paintDC_ == nullptr) return 3;
  *out = paintDC_.get();
  return 0;
}

int32_t CPlane::EndPaint() {
  if (paintDC_ == nullptr) {
    LogFailure("CPlane::BeginPaintが呼び出されていないのにEndPaintが呼び出された");
    return 1;
  }
  // A context whose surface went is dropped too, so painting can begin anew.
  bool hadSurface = m_lpSurface != nullptr;
  paintDC_.reset();
  return hadSurface ? 0 : 2;
}

int32_t CPlane::SaveBitmapFile(std::string_view file, const Rect& r) {
  CDirectDraw* display = DisplayWithDevice();
  if (display == nullptr) {
    LogFailure("CPlane::SaveBitmapFileでCDirectDraw::m_lpDirectDraw==NULL");
    return 1;
  }
  if (m_lpSurface == nullptr) {
    LogFailure("CPlane::SaveBitmapFileでm_lpSurface==NULL");
    return 2;
  }
  std::unique_ptr<DeviceContext> dc = display->MakeContext(m_lpSurface);
  if (dc == nullptr) {
    LogFailure("CPlane::SaveBitmapFileのGetDCに失敗");
    return 3;
  }
  // A rectangle turned inside out is an empty picture.
  int64_t w = std::max<int64_t>(int64_t{r.right} - r.left, 0), h = std::max<int64_t>(int64_t{r.bottom} - r.top, 0);
  // Computed from the sides before anything is allocated.
  if (Bmp24Size(static_cast<uint32_t>(w), static_cast<uint32_t>(h)) > kMaxSnapshotBytes) {
    LogFailure("CPlane::SaveBitmapFileでメモリの確保に失敗");
    return 3;
  }
  std::vector<uint8_t> out = EncodeBmp24(static_cast<uint32_t>(w), static_cast<uint32_t>(h), [&](uint32_t x, uint32_t y) {
    // The sums are unsigned and the cast brings them back: left = -2 and x = 5 wrap round to 3.
    return dc->GetPixel(static_cast<int32_t>(r.left + x), static_cast<int32_t>(r.top + y));
  });
  dc.reset();
  std::string name(file);
  CFile writer;
  writer.Write(name.c_str(), out.data(), static_cast<uint32_t>(out.size()));
  return 0;
}

void CPlane::ClearMSB() {
  if (GetBpp() != 32 || m_lpSurface == nullptr) return;
  PixelView v;
  if (m_lpSurface->Lock(&v) != kSurfaceOk) {
    LogFailure("CPlane::ClearMSBでSurfaceのLockに失敗");
    return;
  }
  // The depth tested above is the plane's; the surface's own format decides whether rows may be
  // treated as 32-bit values.
  if (v.format.bits == 32) {
    uint32_t mask = v.format.ColorMask();
    for (int y = 0; y < v.height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(v.Row(y));
      // Clears the byte outside the masks: 0xFF112233 becomes 0x00112233.
      for (int x = 0; x < v.width; ++x) row[x] &= mask;
    }
  }
  m_lpSurface->Unlock();
}

// Surface and size move together, so each side still describes its own pixels; a second call swaps
// them back. The file names stay with the plane.
int32_t CPlane::SwapToSecondary() {
  CDirectDraw* display = CDirectDraw::Current();
  if (display == nullptr) return 0;
  std::swap(m_lpSurface, display->SecondarySlot());
  std::swap(width_, display->ScreenWidth());
  std::swap(height_, display->ScreenHeight());
  return 0;
}

// Returns -1 without a surface and 1 when the lock fails. The rectangle may reach past the
// surface, as InvertPixels clips it.
int32_t CPlane::FlushBlt(const Rect& r) {
  if (m_lpSurface == nullptr) return -1;
  PixelView v;
  if (m_lpSurface->Lock(&v) != kSurfaceOk) {
    LogFailure("CPlane::FlushBltでSurfaceのLockに失敗");
    return 1;
  }
  InvertPixels(v, r);
  m_lpSurface->Unlock();
  return 0;
}

int32_t CPlane::MosaicBlt(const Rect& r, int32_t size) {
  if (m_lpSurface == nullptr) return -1;
  // Checked before locking, so this exit owes no Unlock.
  if (size < 1) return -2;
  PixelView v;
  if (m_lpSurface->Lock(&v) != kSurfaceOk) {
    LogFailure("CPlane::MosaicBltでSurfaceのLockに失敗");
    return 1;
  }
  MosaicPixels(v, r, size);
  m_lpSurface->Unlock();
  return 0;
}

}  // namespace tv
