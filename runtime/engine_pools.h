// The resource pools scripts address by index: sounds, planes, game timers
// and text layers, plus the string table. They are process-wide; each engine
// makes them with the current counts and frees them at its end, and a count
// key of SetConstParam re-creates one at once (all its contents are lost).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "language/script_memory.h"
#include "runtime/platform_settings.h"

namespace tv {

class CGameTimer;

struct EnginePool {
  const char* key;                   // the SetConstParam key that sizes it
  int32_t PlatformSettings::*count;
  void (*create)(int32_t count);     // null while its subsystem is not in the program
  void (*destroy)();
};

// In creation order.
extern const std::array<EnginePool, 4> kEnginePools;

const EnginePool* FindPool(std::string_view key);
// Frees the pool, stores the count (a negative one is taken as 0) and makes
// a new pool of that many elements.
void RecreatePool(const EnginePool& pool, int32_t count);
void CreateEnginePools();
void DestroyEnginePools();

// Timer n of the game-timer pool; null outside it.
CGameTimer* GameTimerAt(int32_t index);

// The `string` host variable: a table of string-count addresses of buffers
// of string-length bytes, and one more such buffer for the scenario readers.
void CreateStringTable();
void DestroyStringTable();
Addr StringTableAddress();
Addr ScenarioBuffer();

}  // namespace tv
