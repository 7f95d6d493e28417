// The keyboard built-ins: KeyInput and the key queries, including the
// direction and button queries that also read joystick 1.
#pragma once

#include <cstdint>

namespace tv::builtins {

int32_t KeyInput(int32_t* args);
int32_t IsPressUpKey(int32_t* args);
int32_t IsPressDownKey(int32_t* args);
int32_t IsPressLeftKey(int32_t* args);
int32_t IsPressRightKey(int32_t* args);
int32_t IsPressReturnKey(int32_t* args);
int32_t IsPressSpaceKey(int32_t* args);
int32_t IsPressEscKey(int32_t* args);
int32_t IsPushUpKey(int32_t* args);
int32_t IsPushDownKey(int32_t* args);
int32_t IsPushLeftKey(int32_t* args);
int32_t IsPushRightKey(int32_t* args);
int32_t IsPushReturnKey(int32_t* args);
int32_t IsPushSpaceKey(int32_t* args);
int32_t IsPushEscKey(int32_t* args);
int32_t IsPushKey(int32_t* args);
int32_t IsPressKey(int32_t* args);

}  // namespace tv::builtins
