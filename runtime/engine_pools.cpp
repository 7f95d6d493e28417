/*
 * Keeps a table that ties each pool's key to its count in the settings and to the functions that
 * create and destroy it. RecreatePool does the sizing, both for one pool and for the whole set in
 * CreateEnginePools. The string table stands apart: it lies in script memory, and
 * CreateStringTable reads its two counts from the settings.
 */
#include "runtime/engine_pools.h"

#include <cstring>
#include <memory>
#include <vector>

#include "files/shift_jis.h"
#include "frame/error_log.h"
#include "frame/game_timer.h"
#include "graphics/plane_pool.h"
#include "sound/sound_pool.h"

namespace tv {
namespace {

struct GameTimerPool {
  std::unique_ptr<CGameTimer[]> timers;
  int32_t count = 0;
};
GameTimerPool gTimers;

void CreateGameTimers(int32_t count) {
  gTimers.timers = std::make_unique<CGameTimer[]>(static_cast<size_t>(count));
  gTimers.count = count;
}
void DestroyGameTimers() {
  gTimers.timers.reset();
  gTimers.count = 0;
}

struct StringTable {
  Addr table = 0;
  std::vector<Addr> buffers;
  Addr scenario = 0;
};
StringTable gStrings;

}  // namespace

// Each subsystem's pool is made and freed here; sounds and text layers
// join as their subsystems do.
const std::array<EnginePool, 4> kEnginePools = {{
    {"SOUNDMAX", &PlatformSettings::soundCount, SoundPool::Recreate, SoundPool::Destroy},
    {"PLANEMAX", &PlatformSettings::planeCount, PlanePool::Recreate, PlanePool::Destroy},
    {"GAMETIMEMAX", &PlatformSettings::gameTimerCount, CreateGameTimers, DestroyGameTimers},
    {"TEXTLAYERMAX", &PlatformSettings::textLayerCount, nullptr, nullptr},
}};

const EnginePool* FindPool(std::string_view key) {
  for (const EnginePool& p : kEnginePools)
    if (key == p.key) return &p;
  return nullptr;
}

// The old pool goes before the new one is made, so no contents carry over. A count of -3 is stored
// and passed on as 0; an entry with null functions only has its count stored.
void RecreatePool(const EnginePool& pool, int32_t count) {
  if (pool.destroy) pool.destroy();
  Settings().*pool.count = count < 0 ? 0 : count;
  if (pool.create) pool.create(Settings().*pool.count);
}

void CreateEnginePools() {
  for (const EnginePool& p : kEnginePools) RecreatePool(p, Settings().*p.count);
}

void DestroyEnginePools() {
  for (const EnginePool& p : kEnginePools)
    if (p.destroy) p.destroy();
}

// With 16 timers, indexes 0 to 15 give a timer; -1 and 16 give null.
CGameTimer* GameTimerAt(int32_t index) {
  return index >= 0 && index < gTimers.count ? &gTimers.timers[static_cast<size_t>(index)] : nullptr;
}

void CreateStringTable() {
  DestroyStringTable();
  ScriptMemory& memory = ScriptMemory::Instance();
  PlatformSettings& s = Settings();
  if (s.stringCount < 0) s.stringCount = 0;
  if (s.stringLength < 0) s.stringLength = 0;
  const auto count = static_cast<uint32_t>(s.stringCount);
  const auto length = static_cast<uint32_t>(s.stringLength);
  // The table takes four bytes per entry, and that product must fit 32 bits: 2^30 entries would
  // wrap to 0 bytes, while the limit of 2^28 gives 2^30.
  bool complete = count <= (1u << 28);
  gStrings.table = complete ? memory.Allocate(count * 4) : 0;
  complete = gStrings.table != 0;
  for (uint32_t i = 0; complete && i < count; ++i) {
    Addr b = memory.Allocate(length);
    complete = b != 0;
    gStrings.buffers.push_back(b);
    StoreWord(gStrings.table + 4 * i, static_cast<Word>(b));
  }
  gStrings.scenario = memory.Allocate(length);
  if (!complete || gStrings.scenario == 0) ErrorLog(Sjis("文字列バッファを確保できませんでした"));
}

void DestroyStringTable() {
  ScriptMemory& memory = ScriptMemory::Instance();
  // The buffers are freed from the vector, not from the table's words, which lie in script memory
  // where a script can overwrite them.
  for (Addr b : gStrings.buffers) memory.Free(b);
  memory.Free(gStrings.scenario);
  memory.Free(gStrings.table);
  gStrings = StringTable{};
}

Addr StringTableAddress() { return gStrings.table; }
Addr ScenarioBuffer() { return gStrings.scenario; }

}  // namespace tv
