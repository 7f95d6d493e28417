// The names a game engine registers for scripts, in registration order.
#pragma once

#include <array>

#include "language/native_functions.h"

namespace tv {

struct EngineBuiltin {
  const char* name;  // null: the host variables go here
  BuiltinHandler handler;
};

extern const std::array<EngineBuiltin, 181> kEngineBuiltins;

}  // namespace tv
