#include "runtime/script_engine.h"

#include "base/clock.h"
#include "runtime/core_builtins.h"
#include "runtime/engine_builtins.h"
#include "runtime/engine_pools.h"
#include "runtime/library_builtins.h"
#include "runtime/plugin_import.h"
#include "runtime/sdk_objects.h"
#include "runtime/platform_settings.h"
#include "runtime/scenario_builtins.h"

namespace tv {
namespace {

CScriptEngine* gCurrent = nullptr;

}  // namespace

CScriptEngine* CurrentEngine() { return gCurrent; }

CScriptEngine::CScriptEngine(Engine engine) : CScriptManager(engine) {
  gCurrent = this;
  CreateEnginePools();
  CreateStringTable();
  SeedRandom(Now());
  SetImporter([this](std::string_view name) { return ImportPlugin(*this, name); });
  for (const EngineBuiltin& b : kEngineBuiltins) {
    if (b.name == nullptr) {
      names().RegisterVariable("gameflag", GameFlagBank(0));
      names().RegisterVariable("gameflag2", GameFlagBank(1));
      names().RegisterVariable("string", StringTableAddress());
    } else if (b.handler != nullptr) {
      names().RegisterFunction(b.name, b.handler);
    }
  }
}

// Released in this order: the plug-ins (while what they hold still
// lives), the open scenario, the pools, the string buffers, the blocks of
// `new`, the libraries of LoadLibrary, what plug-ins made through the SDK
// table; then the display and the devices forget what the game set.
CScriptEngine::~CScriptEngine() {
  ReleasePluginModules(0);
  CloseScenario();
  DestroyEnginePools();
  DestroyStringTable();
  FreeAllBlocks();
  FreeScriptLibraries();
  FreeSdkObjects();
  Hooks().EngineEnded();
  if (gCurrent == this) gCurrent = nullptr;
}

}  // namespace tv
