/*
 * Turns calls from scripts, whose arguments arrive as an array of 32-bit integers, into calls on
 * the current display and on planes picked by number. Each function that takes arguments reads
 * them by position through ScriptArgs and forwards them. The copying and blending forms share one
 * template, BlitForm, whose flags say which optional arguments are present. A missing display or
 * plane never stops the script: the function skips the work and returns a fixed value.
 */
#include "graphics/graphics_builtins.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "graphics/display.h"
#include "graphics/plane.h"
#include "graphics/plane_pool.h"
#include "language/script_args.h"

namespace tv::graphics_script {
namespace {

CDirectDraw* Display() { return CDirectDraw::Current(); }

// x + w without wrapping: a rectangle given as x, y, width, height.
int32_t Extend(int32_t from, int32_t length) {
  // The sum is made in 64 bits and then clamped, so 2147483647 + 1 stays 2147483647 instead of
  // turning negative.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{from} + length, INT32_MIN, INT32_MAX));
}

// Uses four arguments from i on: 10, 20, 100, 50 gives the edges {10, 20, 110, 70}.
Rect RectAt(const ScriptArgs& a, int i) {
  int32_t x = a.Int(i), y = a.Int(i + 1);
  return {x, y, Extend(x, a.Int(i + 2)), Extend(y, a.Int(i + 3))};
}

uint32_t RgbAt(const ScriptArgs& a, int i) { return MakeRgb(a.Int(i), a.Int(i + 1), a.Int(i + 2)); }

// Null when the pool has no plane for the number, so callers test the result before use.
CPlane* PlaneAt(const ScriptArgs& a, int i) { return PlanePool::At(a.Int(i)); }

// The default clip of the blit forms is the whole screen, or a default Rect while there is no
// display.
Rect ScreenClip() {
  CDirectDraw* d = Display();
  return d != nullptr ? Rect{0, 0, d->ScreenWidth(), d->ScreenHeight()} : Rect{};
}

// The five choices a blit form is made of.
enum Form : unsigned { kKeyed = 1, kRect = 2, kClip = 4, kBlend = 8, kScaled = 16 };

// Arguments in script order: plane, x, y, [source rectangle], [clip
// rectangle], [six weights], [two scale factors in units of 1/65536].
template <unsigned F>
int32_t BlitForm(int32_t* args) {
  // The index i moves on only past the parts that F includes, so the same code reads every form.
  // With all optional parts present, the source rectangle is at 3 to 6, the clip at 7 to 10, the
  // weights at 11 to 16 and the scale factors at 17 and 18.
  ScriptArgs a(args);
  CPlane* p = PlaneAt(a, 0);
  if (p == nullptr) return -1;
  int32_t x = a.Int(1), y = a.Int(2);
  int i = 3;
  Rect s = p->Whole(), c = ScreenClip();
  // The comma keeps the read and the step of i under the same condition; splitting them without
  // braces would shift the later arguments of forms that lack the rectangle.
  if (F & kRect) s = RectAt(a, i), i += 4;
  if (F & kClip) c = RectAt(a, i), i += 4;
  BlendWeights w;
  if (F & kBlend) {
    for (int k = 0; k < 6; ++k) w.w[k] = a.Int(i++);
  }
  double fx = 1, fy = 1;
  if (F & kScaled) {
    // A factor of 65536 is full size and 32768 gives 0.5.
    fx = a.Int(i) / 65536.0;
    fy = a.Int(i + 1) / 65536.0;
  }
  // The blend cores take no kKeyed flag, and no form below combines it with kBlend.
  if (F & kBlend) return F & kScaled ? p->ScaledBlendCore(x, y, s, w, c, fx, fy) : p->BlendCore(x, y, s, w, c);
  return F & kScaled ? p->ScaledCopyCore(x, y, s, c, fx, fy, F & kKeyed) : p->CopyCore(x, y, s, c, F & kKeyed);
}

}  // namespace

// The qualified name is needed: inside this namespace a plain GetBpp would find this function, not
// the one in tv.
int32_t GetBpp(int32_t*) { return tv::GetBpp(); }

int32_t ClearSecondary(int32_t*) { return Display() != nullptr ? Display()->ClearSecondary() : 1; }

int32_t ClearSecondaryRect(int32_t* args) {
  return Display() != nullptr ? Display()->ClearSecondaryRect(RectAt(ScriptArgs(args), 0)) : 1;
}

// Passes the colour value through as it is, while SetFillColorRGB builds one from three
// components.
int32_t SetFillColor(int32_t* args) {
  if (Display() != nullptr) Display()->SetFillColor(static_cast<uint32_t>(ScriptArgs(args).Int(0)));
  return 0;
}

int32_t SetFillColorRGB(int32_t* args) {
  if (Display() != nullptr) Display()->SetFillColorRGB(RgbAt(ScriptArgs(args), 0));
  return 0;
}

int32_t SwapToSecondary(int32_t* args) {
  if (CPlane* p = PlaneAt(ScriptArgs(args), 0)) p->SwapToSecondary();
  return 0;
}

int32_t SetSecondaryOffset(int32_t* args) {
  ScriptArgs a(args);
  if (Display() != nullptr) Display()->SetSecondaryOffset(a.Int(0), a.Int(1));
  return 0;
}

int32_t SetBrightness(int32_t* args) {
  if (Display() != nullptr) Display()->SetBrightness(ScriptArgs(args).Int(0));
  return 0;
}

// Both a display and a plane are needed; otherwise the call does nothing and still returns 0.
int32_t RealizePalette(int32_t* args) {
  CPlane* p = PlaneAt(ScriptArgs(args), 0);
  if (Display() != nullptr && p != nullptr) Display()->RealizePalette(p);
  return 0;
}

int32_t FlushPalette(int32_t*) {
  if (Display() != nullptr) Display()->FlushPalette();
  return 0;
}

int32_t SetSystemMemoryUse(int32_t* args) {
  if (Display() != nullptr) Display()->SetSystemMemoryUse(ScriptArgs(args).Int(0) != 0);
  return 0;
}

int32_t SetDisplayMode(int32_t* args) {
  ScriptArgs a(args);
  if (Display() != nullptr) Display()->SetDisplayModeCodes(a.Int(0), a.Int(1));
  return 0;
}

int32_t ChangeDisplayMode(int32_t* args) {
  return Display() != nullptr ? Display()->ChangeDisplayMode(ScriptArgs(args).Int(0)) : 1;
}

int32_t LoadBitmap(int32_t* args) {
  ScriptArgs a(args);
  auto file = a.Text(0);
  CPlane* p = PlaneAt(a, 1);
  // Code 2 covers both a missing plane and a missing file name.
  if (p == nullptr || !file) return 2;
  return p->LoadBitmap(*file, a.Int(2) != 0);
}

// Two names come first here, so the plane number moves to argument 2 and the flag to argument 3.
int32_t LoadBitmapW(int32_t* args) {
  ScriptArgs a(args);
  auto first = a.Text(0), second = a.Text(1);
  CPlane* p = PlaneAt(a, 2);
  if (p == nullptr || !first || !second) return 2;
  return p->LoadBitmapW(*first, *second, a.Int(3) != 0);
}

int32_t SaveBitmap(int32_t* args) {
  ScriptArgs a(args);
  auto file = a.Text(0);
  CPlane* p = PlaneAt(a, 1);
  if (p == nullptr || !file) return 2;
  // The area to save is given as x, y, width and height in arguments 2 to 5.
  return p->SaveBitmapFile(*file, RectAt(a, 2));
}

int32_t ReleaseBitmap(int32_t* args) {
  if (CPlane* p = PlaneAt(ScriptArgs(args), 0)) p->Release();
  return 0;
}

// Without a plane the size is reported as 0 by 0, so the script's variables are still written.
// Each output is stored on its own, and one without a usable address is skipped.
int32_t GetPlaneSize(int32_t* args) {
  ScriptArgs a(args);
  int32_t w = 0, h = 0;
  if (CPlane* p = PlaneAt(a, 0)) p->GetSize(&w, &h);
  if (int32_t* out = a.Words(1, 1)) *out = w;
  if (int32_t* out = a.Words(2, 1)) *out = h;
  return 0;
}

int32_t SetColorKeyRGB(int32_t* args) {
  ScriptArgs a(args);
  CPlane* p = PlaneAt(a, 0);
  return p != nullptr ? p->SetColorKeyRGB(RgbAt(a, 1)) : 1;
}

int32_t SetColorKeyPos(int32_t* args) {
  ScriptArgs a(args);
  CPlane* p = PlaneAt(a, 0);
  return p != nullptr ? p->SetColorKeyPos(a.Int(1), a.Int(2)) : 1;
}

int32_t SystemMemoryPlane(int32_t* args) {
  ScriptArgs a(args);
  if (CPlane* p = PlaneAt(a, 0)) p->SetSystemMemory(a.Int(1) != 0);
  return 0;
}

int32_t CreateSurface(int32_t* args) {
  ScriptArgs a(args);
  CPlane* p = PlaneAt(a, 0);
  // A missing plane gives 2, as in the load and save functions, not the 1 of the colour key
  // functions.
  return p != nullptr ? p->CreatePlane(a.Int(1), a.Int(2)) : 2;
}

int32_t EnableBlendColorKey(int32_t* args) {
  ScriptArgs a(args);
  if (CPlane* p = PlaneAt(a, 0)) p->EnableBlendColorKey(a.Int(1) != 0);
  return 0;
}

// The names spell out the flags. Forms with neither Fast nor Blend in the name use the colour key;
// Rect adds a source rectangle, Clip a clip rectangle, Blend six weights, and a final R two scale
// factors.
int32_t Blt(int32_t* a) { return BlitForm<kKeyed>(a); }
int32_t BltRect(int32_t* a) { return BlitForm<kKeyed | kRect>(a); }
// Unlike the other forms this one drops the result, so a script gets 0 even when the plane does
// not exist.
int32_t BltFast(int32_t* a) {
  BlitForm<0>(a);
  return 0;
}
int32_t BltFastRect(int32_t* a) { return BlitForm<kRect>(a); }
int32_t BlendBlt(int32_t* a) { return BlitForm<kBlend>(a); }
int32_t BlendBltRect(int32_t* a) { return BlitForm<kRect | kBlend>(a); }
int32_t ClipBlt(int32_t* a) { return BlitForm<kKeyed | kClip>(a); }
int32_t ClipBltRect(int32_t* a) { return BlitForm<kKeyed | kRect | kClip>(a); }
int32_t ClipBltFast(int32_t* a) { return BlitForm<kClip>(a); }
int32_t ClipBltFastRect(int32_t* a) { return BlitForm<kRect | kClip>(a); }
int32_t ClipBlendBlt(int32_t* a) { return BlitForm<kClip | kBlend>(a); }
int32_t ClipBlendBltRect(int32_t* a) { return BlitForm<kRect | kClip | kBlend>(a); }
int32_t BltR(int32_t* a) { return BlitForm<kKeyed | kScaled>(a); }
int32_t BltRectR(int32_t* a) { return BlitForm<kKeyed | kRect | kScaled>(a); }
int32_t BltFastR(int32_t* a) { return BlitForm<kScaled>(a); }
int32_t BltFastRectR(int32_t* a) { return BlitForm<kRect | kScaled>(a); }
int32_t BlendBltR(int32_t* a) { return BlitForm<kBlend | kScaled>(a); }
int32_t BlendBltRectR(int32_t* a) { return BlitForm<kRect | kBlend | kScaled>(a); }
int32_t ClipBltR(int32_t* a) { return BlitForm<kKeyed | kClip | kScaled>(a); }
int32_t ClipBltRectR(int32_t* a) { return BlitForm<kKeyed | kRect | kClip | kScaled>(a); }
int32_t ClipBltFastR(int32_t* a) { return BlitForm<kClip | kScaled>(a); }
int32_t ClipBltFastRectR(int32_t* a) { return BlitForm<kRect | kClip | kScaled>(a); }
int32_t ClipBlendBltR(int32_t* a) { return BlitForm<kClip | kBlend | kScaled>(a); }
int32_t ClipBlendBltRectR(int32_t* a) { return BlitForm<kRect | kClip | kBlend | kScaled>(a); }

// The rectangle takes arguments 1 to 4. A missing plane gives -1, as in the blit forms.
int32_t FlushBlt(int32_t* args) {
  ScriptArgs a(args);
  CPlane* p = PlaneAt(a, 0);
  return p != nullptr ? p->FlushBlt(RectAt(a, 1)) : -1;
}

int32_t MosaicBlt(int32_t* args) {
  ScriptArgs a(args);
  CPlane* p = PlaneAt(a, 0);
  // The rectangle fills arguments 1 to 4, so the mosaic's own value is argument 5.
  return p != nullptr ? p->MosaicBlt(RectAt(a, 1), a.Int(5)) : -1;
}

int32_t EnableBackupPlane(int32_t*) { return Display() != nullptr ? Display()->EnableBackupPlane() : 0; }
int32_t DisableBackupPlane(int32_t*) { return Display() != nullptr ? Display()->DisableBackupPlane() : 0; }
int32_t SnapToBackupPlane(int32_t*) { return Display() != nullptr ? Display()->SnapToBackupPlane() : 0; }
// Without a display the result is 1, the same as when there is no backup picture to draw; the
// three functions above return 0 in that case.
int32_t BltFromBackupPlane(int32_t*) { return Display() != nullptr ? Display()->BltFromBackupPlane() : 1; }

int32_t SaveBackupPlane(int32_t* args) {
  auto file = ScriptArgs(args).Text(0);
  // The 2 matches what the display itself returns when it has no backup plane.
  if (Display() == nullptr || !file) return 2;
  return Display()->SaveBackupPlane(*file);
}

}  // namespace tv::graphics_script
