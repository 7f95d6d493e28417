// The SDK table's display entries. The display is known to plug-ins by one
// block of script memory; it answers while the frame's display exists.
#include "graphics/display.h"
#include "graphics/pixel_format.h"
#include "runtime/sdk_record.h"

namespace tv {
namespace {

// Opens each entry: it declares d for the lines that follow and leaves with the given result when
// the address is not the display's or no display exists. It expands to several statements and
// expects a parameter called object.
#define DISPLAY_OR(result)               \
  CDirectDraw* d = SdkDisplay(object);   \
  if (d == nullptr) return result

// The cast keeps the bits, so a raw value of -1 arrives as 0xFFFFFFFF.
int32_t SetFillColor(Addr object, int32_t raw) {
  DISPLAY_OR(0);
  return d->SetFillColor(static_cast<uint32_t>(raw));
}
int32_t SetFillColorRGB(Addr object, int32_t r, int32_t g, int32_t b) {
  DISPLAY_OR(0);
  return static_cast<int32_t>(d->SetFillColorRGB(MakeRgb(r, g, b)));
}
int32_t GetDepth(Addr object) {
  DISPLAY_OR(0);
  return d->GetDepth();
}
int32_t ClearSecondary(Addr object) {
  // The two clearing entries and EndPaintSecondary answer 1 without a display; the others answer
  // 0.
  DISPLAY_OR(1);
  return d->ClearSecondary();
}
int32_t ClearSecondaryRect(Addr object, int32_t l, int32_t t, int32_t r, int32_t b) {
  DISPLAY_OR(1);
  return d->ClearSecondaryRect({l, t, r, b});
}
int32_t SetSecondaryOffset(Addr object, int32_t x, int32_t y) {
  DISPLAY_OR(0);
  return d->SetSecondaryOffset(x, y);
}
// The meaning of 0 turns round here: the display's 0 is success and becomes a non-zero token,
// while any other result becomes 0, as does a missing display.
uint32_t BeginPaintSecondary(Addr object) {
  DISPLAY_OR(0);
  DeviceContext* dc = nullptr;
  return d->BeginPaintSecondary(&dc) == 0 ? SdkHandle(dc) : 0;
}
int32_t EndPaintSecondary(Addr object) {
  DISPLAY_OR(1);
  return d->EndPaintSecondary();
}
// Both addresses are resolved first; the plane may be a pool element or one a plug-in made, and 0
// is returned if either is missing.
int32_t RealizePalette(Addr object, Addr plane) {
  DISPLAY_OR(0);
  CPlane* p = SdkPlane(plane);
  return p != nullptr ? d->RealizePalette(p) : 0;
}
// Returns 0 with or without a display, so the result tells the plug-in nothing.
int32_t SetBrightness(Addr object, int32_t brightness) {
  DISPLAY_OR(0);
  d->SetBrightness(brightness);
  return 0;
}
int32_t FlushPalette(Addr object) {
  DISPLAY_OR(0);
  d->FlushPalette();
  return 0;
}
// The plug-in gets a token, not a pointer, and 0 when there is no palette.
uint32_t ScreenPalette(Addr object) {
  DISPLAY_OR(0);
  return SdkHandle(d->ScreenPalette().get());
}
uint32_t Secondary(Addr object) {
  DISPLAY_OR(0);
  return SdkHandle(d->Secondary().get());
}

}  // namespace

// The block outlives the display: the address turns 0 while no display exists and is the same one
// again afterwards.
Addr SdkDisplayAddress() { return CDirectDraw::Current() != nullptr ? SdkDeviceBlock(kSdkDisplay) : 0; }

CDirectDraw* SdkDisplay(Addr object) {
  // The test against 0 is needed because SdkDeviceBlock gives 0 when it has no memory, and a null
  // address would then match it.
  return object != 0 && object == SdkDeviceBlock(kSdkDisplay) ? CDirectDraw::Current() : nullptr;
}

void AddDisplayEntries(SdkTableWriter& t) {
  t.Method(TV_SDK_SET_FILL_COLOR, SetFillColor);
  t.Method(TV_SDK_SET_FILL_COLOR_RGB, SetFillColorRGB);
  t.Method(TV_SDK_GET_DEPTH, GetDepth);
  t.Method(TV_SDK_CLEAR_SECONDARY, ClearSecondary);
  t.Method(TV_SDK_CLEAR_SECONDARY_RECT, ClearSecondaryRect);
  t.Method(TV_SDK_SET_SECONDARY_OFFSET, SetSecondaryOffset);
  t.Method(TV_SDK_BEGIN_PAINT_SECONDARY, BeginPaintSecondary);
  t.Method(TV_SDK_END_PAINT_SECONDARY, EndPaintSecondary);
  t.Method(TV_SDK_REALIZE_PALETTE, RealizePalette);
  t.Method(TV_SDK_SET_BRIGHTNESS, SetBrightness);
  t.Method(TV_SDK_FLUSH_PALETTE, FlushPalette);
  t.Method(TV_SDK_SCREEN_PALETTE, ScreenPalette);
  t.Method(TV_SDK_SECONDARY, Secondary);
}

}  // namespace tv
