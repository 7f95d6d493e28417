// The SDK table's plane entries: pool elements and planes made by plug-ins.
#include <memory>

#include "graphics/plane.h"
#include "graphics/plane_pool.h"
#include "runtime/sdk_objects.h"
#include "runtime/sdk_record.h"

namespace tv {
namespace {

// The distance between neighbouring pool elements in script memory; the record publishes the same
// number from sdk_record.cpp, and the two must change together.
constexpr uint32_t kElement = 80;

// The script memory that stands for the plane pool. Block and count are either both set or both 0,
// so a count above 0 means there are addresses to match.
struct PlaneBlock {
  Addr block = 0;
  int32_t count = 0;
};
PlaneBlock gPool;

// Planes created by plug-ins, kept apart from the pool: DeletePlane reaches only these.
SdkObjects<CPlane>& Made() {
  static SdkObjects<CPlane> planes;
  return planes;
}

Rect Four(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }

// A rectangle a plug-in handed over by address; false when it is not readable.
bool RectAt(Addr a, Rect* out) {
  // One test covers all four words, at offsets 0, 4, 8 and 12; when it fails, *out is left
  // unchanged.
  if (!SdkReadable(a, 16)) return false;
  *out = {LoadWord(a), LoadWord(a + 4), LoadWord(a + 8), LoadWord(a + 12)};
  return true;
}

// Packs six separate parameters in a fixed order: sr, sg, sb go to w[0] to w[2] and dr, dg, db to
// w[3] to w[5].
BlendWeights Weights(int32_t sr, int32_t sg, int32_t sb, int32_t dr, int32_t dg, int32_t db) {
  BlendWeights w;
  const int32_t all[6] = {sr, sg, sb, dr, dg, db};
  for (int k = 0; k < 6; ++k) w.w[k] = all[k];
  return w;
}

constexpr int32_t kNoPlane = -1;  // what a drawing form of a missing plane gives

// Declares p for the rest of the entry, or leaves with the given result. Pool elements and plug-in
// planes are both found, since SdkPlane looks in both places.
#define PLANE_OR(result)          \
  CPlane* p = SdkPlane(object);   \
  if (p == nullptr) return result

// Gives a token in place of the surface's pointer; 0 stands for a missing plane as well as for a
// plane without a surface.
uint32_t SurfaceOf(Addr object) {
  PLANE_OR(0);
  return SdkHandle(p->GetSurface().get());
}
uint32_t PaletteOf(Addr object) {
  PLANE_OR(0);
  return SdkHandle(p->GetPalette().get());
}
int32_t LoadBitmap(Addr object, Addr file, int32_t usePalette) {
  // The entries that load, create or save use 2 for a missing plane, and those taking file names
  // also for a name that cannot be read.
  PLANE_OR(2);
  const char* name = SdkText(file);
  return name != nullptr ? p->LoadBitmap(name, usePalette != 0) : 2;
}
int32_t LoadBitmapW(Addr object, Addr file8, Addr fileOther, int32_t usePalette) {
  PLANE_OR(2);
  const char* a = SdkText(file8);
  const char* b = SdkText(fileOther);
  // Both texts must be readable; one alone is not enough to try the load.
  return a != nullptr && b != nullptr ? p->LoadBitmapW(a, b, usePalette != 0) : 2;
}
// The plane itself stays alive and its address goes on naming it; only DeletePlane ends a
// plug-in's plane.
int32_t Release(Addr object) {
  PLANE_OR(0);
  p->Release();
  return 0;
}
int32_t GetSize(Addr object, Addr width, Addr height) {
  int32_t w = 0, h = 0;
  // PLANE_OR is not used here because the outputs are written even without a plane, as 0 by 0.
  if (CPlane* p = SdkPlane(object)) p->GetSize(&w, &h);
  // Each output is tested by itself, so a plug-in can ask for one of the two by passing an address
  // that is not writable for the other.
  if (SdkWritable(width, 4)) StoreWord(width, w);
  if (SdkWritable(height, 4)) StoreWord(height, h);
  return 0;
}
int32_t ColorKeyRGB(Addr object, int32_t r, int32_t g, int32_t b) {
  PLANE_OR(1);
  return p->SetColorKeyRGB(MakeRgb(r, g, b));
}
int32_t ColorKeyPos(Addr object, int32_t x, int32_t y) {
  PLANE_OR(1);
  return p->SetColorKeyPos(x, y);
}

// The drawing entries from here on share one pattern: resolve the plane, pack loose numbers into
// Rect or BlendWeights, and hand back the plane's own result unchanged. Only a missing plane, or
// an unreadable rectangle in the scaled forms, is answered here, with -1.
int32_t Blt(Addr object, int32_t x, int32_t y) {
  PLANE_OR(kNoPlane);
  return p->Blt(x, y);
}
int32_t BltRect(Addr object, int32_t x, int32_t y, int32_t l, int32_t t, int32_t r, int32_t b) {
  PLANE_OR(kNoPlane);
  return p->BltRect(x, y, Four(l, t, r, b));
}
int32_t BltFast(Addr object, int32_t x, int32_t y) {
  PLANE_OR(kNoPlane);
  return p->BltFast(x, y);
}
int32_t BltFastRect(Addr object, int32_t x, int32_t y, int32_t l, int32_t t, int32_t r, int32_t b) {
  PLANE_OR(kNoPlane);
  return p->BltFastRect(x, y, Four(l, t, r, b));
}
int32_t BlendBlt(Addr object, int32_t x, int32_t y, int32_t sr, int32_t sg, int32_t sb, int32_t dr, int32_t dg,
                 int32_t db) {
  PLANE_OR(kNoPlane);
  return p->BlendBlt(x, y, Weights(sr, sg, sb, dr, dg, db));
}
// The rectangle's four numbers come before the six weights; all are plain integers, so a swapped
// order would still compile.
int32_t BlendBltRect(Addr object, int32_t x, int32_t y, int32_t l, int32_t t, int32_t r, int32_t b, int32_t sr,
                     int32_t sg, int32_t sb, int32_t dr, int32_t dg, int32_t db) {
  PLANE_OR(kNoPlane);
  return p->BlendBltRect(x, y, Four(l, t, r, b), Weights(sr, sg, sb, dr, dg, db));
}
int32_t ClipBlt(Addr object, int32_t x, int32_t y, int32_t cl, int32_t ct, int32_t cr, int32_t cb) {
  PLANE_OR(kNoPlane);
  return p->ClipBlt(x, y, Four(cl, ct, cr, cb));
}
// The first four numbers after the position are the rectangle taken by BltRect, the last four the
// clip rectangle; both go through Four and keep that order.
int32_t ClipBltRect(Addr object, int32_t x, int32_t y, int32_t l, int32_t t, int32_t r, int32_t b, int32_t cl,
                    int32_t ct, int32_t cr, int32_t cb) {
  PLANE_OR(kNoPlane);
  return p->ClipBltRect(x, y, Four(l, t, r, b), Four(cl, ct, cr, cb));
}
int32_t ClipBltFast(Addr object, int32_t x, int32_t y, int32_t cl, int32_t ct, int32_t cr, int32_t cb) {
  PLANE_OR(kNoPlane);
  return p->ClipBltFast(x, y, Four(cl, ct, cr, cb));
}
int32_t ClipBltFastRect(Addr object, int32_t x, int32_t y, int32_t l, int32_t t, int32_t r, int32_t b, int32_t cl,
                        int32_t ct, int32_t cr, int32_t cb) {
  PLANE_OR(kNoPlane);
  return p->ClipBltFastRect(x, y, Four(l, t, r, b), Four(cl, ct, cr, cb));
}
int32_t ClipBlendBlt(Addr object, int32_t x, int32_t y, int32_t sr, int32_t sg, int32_t sb, int32_t dr, int32_t dg,
                     int32_t db, int32_t cl, int32_t ct, int32_t cr, int32_t cb) {
  PLANE_OR(kNoPlane);
  // The clip rectangle follows the weights here, in the parameters as in the call.
  return p->ClipBlendBlt(x, y, Weights(sr, sg, sb, dr, dg, db), Four(cl, ct, cr, cb));
}
int32_t ClipBlendBltRect(Addr object, int32_t x, int32_t y, int32_t l, int32_t t, int32_t r, int32_t b, int32_t sr,
                         int32_t sg, int32_t sb, int32_t dr, int32_t dg, int32_t db, int32_t cl, int32_t ct,
                         int32_t cr, int32_t cb) {
  PLANE_OR(kNoPlane);
  return p->ClipBlendBltRect(x, y, Four(l, t, r, b), Weights(sr, sg, sb, dr, dg, db), Four(cl, ct, cr, cb));
}

// The scaled forms take their rectangles by address.
#define RECT_OR(name, address) \
  Rect name;                   \
  if (!RectAt(address, &name)) return kNoPlane

// Without a rectangle there is no address to test, so the plane is the one thing that can be
// refused.
int32_t BltR(Addr object, int32_t x, int32_t y, double fx, double fy) {
  PLANE_OR(kNoPlane);
  return p->BltR(x, y, fx, fy);
}
int32_t BltRectR(Addr object, int32_t x, int32_t y, Addr rect, double fx, double fy) {
  PLANE_OR(kNoPlane);
  // An unreadable rectangle gives the same -1 as a missing plane, so the plug-in cannot tell the
  // two apart.
  RECT_OR(s, rect);
  return p->BltRectR(x, y, s, fx, fy);
}
int32_t BltFastR(Addr object, int32_t x, int32_t y, double fx, double fy) {
  PLANE_OR(kNoPlane);
  return p->BltFastR(x, y, fx, fy);
}
int32_t BltFastRectR(Addr object, int32_t x, int32_t y, Addr rect, double fx, double fy) {
  PLANE_OR(kNoPlane);
  RECT_OR(s, rect);
  return p->BltFastRectR(x, y, s, fx, fy);
}
int32_t ClipBltR(Addr object, int32_t x, int32_t y, Addr clip, double fx, double fy) {
  PLANE_OR(kNoPlane);
  RECT_OR(c, clip);
  return p->ClipBltR(x, y, c, fx, fy);
}
int32_t ClipBltRectR(Addr object, int32_t x, int32_t y, Addr rect, Addr clip, double fx, double fy) {
  PLANE_OR(kNoPlane);
  // Both rectangles are copied to host memory before the plane is called, so a bad clip address
  // draws nothing even when the first one is good.
  RECT_OR(s, rect);
  RECT_OR(c, clip);
  return p->ClipBltRectR(x, y, s, c, fx, fy);
}
int32_t ClipBltFastR(Addr object, int32_t x, int32_t y, Addr clip, double fx, double fy) {
  PLANE_OR(kNoPlane);
  RECT_OR(c, clip);
  return p->ClipBltFastR(x, y, c, fx, fy);
}
int32_t ClipBltFastRectR(Addr object, int32_t x, int32_t y, Addr rect, Addr clip, double fx, double fy) {
  PLANE_OR(kNoPlane);
  RECT_OR(s, rect);
  RECT_OR(c, clip);
  return p->ClipBltFastRectR(x, y, s, c, fx, fy);
}
int32_t BlendBltR(Addr object, int32_t x, int32_t y, int32_t sr, int32_t sg, int32_t sb, int32_t dr, int32_t dg,
                  int32_t db, double fx, double fy) {
  PLANE_OR(kNoPlane);
  return p->BlendBltR(x, y, Weights(sr, sg, sb, dr, dg, db), fx, fy);
}
int32_t BlendBltRectR(Addr object, int32_t x, int32_t y, Addr rect, int32_t sr, int32_t sg, int32_t sb, int32_t dr,
                      int32_t dg, int32_t db, double fx, double fy) {
  PLANE_OR(kNoPlane);
  RECT_OR(s, rect);
  return p->BlendBltRectR(x, y, s, Weights(sr, sg, sb, dr, dg, db), fx, fy);
}
int32_t ClipBlendBltR(Addr object, int32_t x, int32_t y, int32_t sr, int32_t sg, int32_t sb, int32_t dr, int32_t dg,
                      int32_t db, Addr clip, double fx, double fy) {
  PLANE_OR(kNoPlane);
  // Tested before the draw, although the clip address comes after the weights in the parameter
  // list.
  RECT_OR(c, clip);
  return p->ClipBlendBltR(x, y, Weights(sr, sg, sb, dr, dg, db), c, fx, fy);
}
// The fullest form: rectangle address, six weights, clip address and two factors, in the order the
// table's caller passes them.
int32_t ClipBlendBltRectR(Addr object, int32_t x, int32_t y, Addr rect, int32_t sr, int32_t sg, int32_t sb,
                          int32_t dr, int32_t dg, int32_t db, Addr clip, double fx, double fy) {
  PLANE_OR(kNoPlane);
  RECT_OR(s, rect);
  RECT_OR(c, clip);
  return p->ClipBlendBltRectR(x, y, s, Weights(sr, sg, sb, dr, dg, db), c, fx, fy);
}

// Any non-zero value switches it on. A missing plane gives 0 here and not kNoPlane, as this entry
// draws nothing.
int32_t EnableBlendColorKey(Addr object, int32_t on) {
  PLANE_OR(0);
  return p->EnableBlendColorKey(on != 0);
}
int32_t FlushBlt(Addr object, int32_t l, int32_t t, int32_t r, int32_t b) {
  PLANE_OR(kNoPlane);
  return p->FlushBlt(Four(l, t, r, b));
}
int32_t MosaicBlt(Addr object, int32_t l, int32_t t, int32_t r, int32_t b, int32_t size) {
  PLANE_OR(kNoPlane);
  return p->MosaicBlt(Four(l, t, r, b), size);
}
int32_t CreateSurface(Addr object, int32_t width, int32_t height) {
  PLANE_OR(2);
  // The entry's name differs from the operation it calls: it is CreatePlane on an existing plane,
  // while NewPlane makes the plane object.
  return p->CreatePlane(width, height);
}
uint32_t BeginPaint(Addr object) {
  PLANE_OR(0);
  DeviceContext* dc = nullptr;
  // The plane reports success as 0, but the plug-in sees a non-zero token on success and 0 on
  // failure.
  return p->BeginPaint(&dc) == 0 ? SdkHandle(dc) : 0;
}
int32_t EndPaint(Addr object) {
  // A missing plane counts as a failure here, with 1, whereas SwapToSecondary answers 0 for it.
  PLANE_OR(1);
  return p->EndPaint();
}
int32_t SwapToSecondary(Addr object) {
  PLANE_OR(0);
  return p->SwapToSecondary();
}
int32_t SaveBitmap(Addr object, Addr file, int32_t l, int32_t t, int32_t r, int32_t b) {
  PLANE_OR(2);
  const char* name = SdkText(file);
  return name != nullptr ? p->SaveBitmapFile(name, Four(l, t, r, b)) : 2;
}

// Made() owns the plane, and its block is as large as a pool element. The block lies outside the
// pool's block, so SdkPlane finds it by the lookup in Made().
uint32_t NewPlane() { return Made().Add(std::make_unique<CPlane>(), kElement); }
int32_t DeletePlane(Addr plane) {
  // The address of a pool element is not in Made(), so passing one here deletes nothing, and 0 is
  // returned anyway.
  Made().Remove(plane);
  return 0;
}

}  // namespace

SdkPool SdkPlanePool() {
  // Renews on first use and whenever the pool's size has changed. After an allocation failure the
  // block is 0, so each call tries again.
  if (gPool.block == 0 || gPool.count != PlanePool::Count()) SdkRenewPlanePool();
  return {gPool.block, gPool.count};
}

void SdkRenewPlanePool() {
  ScriptMemory& memory = ScriptMemory::Instance();
  // The new block is taken before the old one goes, so that no address of
  // the old pool names an element of the new one.
  const int32_t count = PlanePool::Count();
  Addr fresh = count > 0 ? memory.Allocate(static_cast<uint32_t>(count) * kElement) : 0;
  memory.Free(gPool.block);
  // If no memory was left the count becomes 0 too, so SdkPlane matches no pool address and the
  // record shows an empty pool.
  gPool = {fresh, fresh != 0 ? count : 0};
}

CPlane* SdkPlane(Addr object) {
  // The subtraction is unsigned, so an address below the block wraps to a huge offset and fails
  // the range test. With the block at 0x1000 and 3 elements the range is 240 bytes: 0x10A0 gives
  // 160 and names element 2, 0x10A4 gives 164 and fails the remainder test, and 0x0FF0 gives
  // 0xFFFFFFF0.
  const uint32_t offset = object - gPool.block;
  if (gPool.block != 0 && offset < static_cast<uint32_t>(gPool.count) * kElement && offset % kElement == 0)
    return PlanePool::At(static_cast<int32_t>(offset / kElement));
  // Whatever is not the start of a pool element is looked up among the plug-ins' planes, which
  // gives null for unknown addresses.
  return Made().Find(object);
}

// The order of these lines does not matter, as each offset picks its slot. Method and Plain accept
// a function of any signature, so an entry paired with the wrong offset compiles and shows only
// when a plug-in calls it.
void AddPlaneEntries(SdkTableWriter& t) {
  t.Method(TV_SDK_PLANE_SURFACE, SurfaceOf);
  t.Method(TV_SDK_PLANE_PALETTE, PaletteOf);
  t.Method(TV_SDK_PLANE_LOAD_BITMAP, LoadBitmap);
  t.Method(TV_SDK_PLANE_LOAD_BITMAP_W, LoadBitmapW);
  t.Method(TV_SDK_PLANE_RELEASE, Release);
  t.Method(TV_SDK_PLANE_GET_SIZE, GetSize);
  t.Method(TV_SDK_PLANE_COLOR_KEY_RGB, ColorKeyRGB);
  t.Method(TV_SDK_PLANE_COLOR_KEY_POS, ColorKeyPos);
  t.Method(TV_SDK_BLT, Blt);
  t.Method(TV_SDK_BLT_RECT, BltRect);
  t.Method(TV_SDK_BLT_FAST, BltFast);
  t.Method(TV_SDK_BLT_FAST_RECT, BltFastRect);
  t.Method(TV_SDK_BLEND_BLT, BlendBlt);
  t.Method(TV_SDK_BLEND_BLT_RECT, BlendBltRect);
  t.Method(TV_SDK_CLIP_BLT, ClipBlt);
  t.Method(TV_SDK_CLIP_BLT_RECT, ClipBltRect);
  t.Method(TV_SDK_CLIP_BLT_FAST, ClipBltFast);
  t.Method(TV_SDK_CLIP_BLT_FAST_RECT, ClipBltFastRect);
  t.Method(TV_SDK_CLIP_BLEND_BLT, ClipBlendBlt);
  t.Method(TV_SDK_CLIP_BLEND_BLT_RECT, ClipBlendBltRect);
  t.Method(TV_SDK_BLT_R, BltR);
  t.Method(TV_SDK_BLT_RECT_R, BltRectR);
  t.Method(TV_SDK_BLT_FAST_R, BltFastR);
  t.Method(TV_SDK_BLT_FAST_RECT_R, BltFastRectR);
  t.Method(TV_SDK_CLIP_BLT_R, ClipBltR);
  t.Method(TV_SDK_CLIP_BLT_RECT_R, ClipBltRectR);
  t.Method(TV_SDK_CLIP_BLT_FAST_R, ClipBltFastR);
  t.Method(TV_SDK_CLIP_BLT_FAST_RECT_R, ClipBltFastRectR);
  t.Method(TV_SDK_BLEND_BLT_R, BlendBltR);
  t.Method(TV_SDK_BLEND_BLT_RECT_R, BlendBltRectR);
  t.Method(TV_SDK_CLIP_BLEND_BLT_R, ClipBlendBltR);
  t.Method(TV_SDK_CLIP_BLEND_BLT_RECT_R, ClipBlendBltRectR);
  t.Method(TV_SDK_ENABLE_BLEND_COLOR_KEY, EnableBlendColorKey);
  t.Method(TV_SDK_FLUSH_BLT, FlushBlt);
  t.Method(TV_SDK_MOSAIC_BLT, MosaicBlt);
  t.Method(TV_SDK_CREATE_SURFACE, CreateSurface);
  t.Method(TV_SDK_PLANE_BEGIN_PAINT, BeginPaint);
  t.Method(TV_SDK_PLANE_END_PAINT, EndPaint);
  t.Method(TV_SDK_SWAP_TO_SECONDARY, SwapToSecondary);
  t.Plain(TV_SDK_NEW_PLANE, NewPlane);
  t.Plain(TV_SDK_DELETE_PLANE, DeletePlane);
  t.Method(TV_SDK_SAVE_BITMAP, SaveBitmap);
}

}  // namespace tv
