// The script functions of the display, planes, blits, pixel effects and the
// backup plane, in the one calling convention of built-ins. A plane argument
// is an index into the plane pool; an index outside it is refused with the
// operation's failure result.
#pragma once

#include <cstdint>

namespace tv::graphics_script {

// Display and screen surfaces.
int32_t GetBpp(int32_t* args);
int32_t ClearSecondary(int32_t* args);
int32_t ClearSecondaryRect(int32_t* args);
int32_t SetFillColor(int32_t* args);
int32_t SetFillColorRGB(int32_t* args);
int32_t SwapToSecondary(int32_t* args);
int32_t SetSecondaryOffset(int32_t* args);
int32_t SetBrightness(int32_t* args);
int32_t RealizePalette(int32_t* args);
int32_t FlushPalette(int32_t* args);
int32_t SetSystemMemoryUse(int32_t* args);
int32_t SetDisplayMode(int32_t* args);
int32_t ChangeDisplayMode(int32_t* args);

// Planes.
int32_t LoadBitmap(int32_t* args);
int32_t LoadBitmapW(int32_t* args);
int32_t SaveBitmap(int32_t* args);
int32_t ReleaseBitmap(int32_t* args);
int32_t GetPlaneSize(int32_t* args);
int32_t SetColorKeyRGB(int32_t* args);
int32_t SetColorKeyPos(int32_t* args);
int32_t SystemMemoryPlane(int32_t* args);
int32_t CreateSurface(int32_t* args);
int32_t EnableBlendColorKey(int32_t* args);

// The blit family.
int32_t Blt(int32_t* args);
int32_t BltRect(int32_t* args);
int32_t BltFast(int32_t* args);
int32_t BltFastRect(int32_t* args);
int32_t BlendBlt(int32_t* args);
int32_t BlendBltRect(int32_t* args);
int32_t ClipBlt(int32_t* args);
int32_t ClipBltRect(int32_t* args);
int32_t ClipBltFast(int32_t* args);
int32_t ClipBltFastRect(int32_t* args);
int32_t ClipBlendBlt(int32_t* args);
int32_t ClipBlendBltRect(int32_t* args);
int32_t BltR(int32_t* args);
int32_t BltRectR(int32_t* args);
int32_t BltFastR(int32_t* args);
int32_t BltFastRectR(int32_t* args);
int32_t BlendBltR(int32_t* args);
int32_t BlendBltRectR(int32_t* args);
int32_t ClipBltR(int32_t* args);
int32_t ClipBltRectR(int32_t* args);
int32_t ClipBltFastR(int32_t* args);
int32_t ClipBltFastRectR(int32_t* args);
int32_t ClipBlendBltR(int32_t* args);
int32_t ClipBlendBltRectR(int32_t* args);

// Pixel effects.
int32_t FlushBlt(int32_t* args);
int32_t MosaicBlt(int32_t* args);

// The backup plane.
int32_t EnableBackupPlane(int32_t* args);
int32_t DisableBackupPlane(int32_t* args);
int32_t SnapToBackupPlane(int32_t* args);
int32_t BltFromBackupPlane(int32_t* args);
int32_t SaveBackupPlane(int32_t* args);

}  // namespace tv::graphics_script
