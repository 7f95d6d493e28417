// The built-ins of the joysticks, the MIDI keyboard and the mouse.
#pragma once

#include <cstdint>

namespace tv::builtins {

int32_t IsPushJoyKey(int32_t* args);
int32_t IsPressJoyKey(int32_t* args);
int32_t SetJoyButtonMax(int32_t* args);
int32_t SelectJoyStick(int32_t* args);
int32_t IsPushMIDIKey(int32_t* args);
int32_t IsPressMIDIKey(int32_t* args);
int32_t GetVelocityMIDIKey(int32_t* args);
int32_t GetMouseInfo(int32_t* args);
int32_t SetMouseInfo(int32_t* args);

}  // namespace tv::builtins
