// The script functions of text layers and overlays, in the one calling
// convention of built-ins. A text-layer index outside the pool does nothing
// (TextBlt and TextGetSize answer 1); a text address that cannot be read is
// refused the same way.
#pragma once

#include <cstdint>

namespace tv::graphics_script {

int32_t TextLayerOn(int32_t* args);
int32_t TextLayerOff(int32_t* args);
int32_t TextMove(int32_t* args);
int32_t TextOut(int32_t* args);
int32_t TextSize(int32_t* args);
int32_t TextHeight(int32_t* args);
int32_t TextColor(int32_t* args);
int32_t TextBackColor(int32_t* args);
int32_t TextBackColorDisable(int32_t* args);
int32_t TextFont(int32_t* args);
int32_t TextBlend(int32_t* args);
int32_t TextBlt(int32_t* args);
int32_t TextGetSize(int32_t* args);

int32_t FPSLayerOn(int32_t* args);
int32_t FPSLayerOff(int32_t* args);
int32_t MouseLayerOn(int32_t* args);
int32_t MouseLayerOff(int32_t* args);

}  // namespace tv::graphics_script
