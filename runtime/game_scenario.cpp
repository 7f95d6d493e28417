/*
 * Runs the initialization script in an engine that lives for one call, and holds the single game
 * engine that is then loaded and stepped. CreateGameEngine must come before LoadGameScript and
 * StepGame, which otherwise answer -1 and 0.
 */
#include "runtime/game_scenario.h"

#include <memory>

#include "base/error_log.h"
#include "files/error_log_file.h"
#include "runtime/core_builtins.h"
#include "runtime/platform_settings.h"

namespace tv {
namespace {

std::unique_ptr<CScriptEngine> gGame;
Engine gEngineKind = kDefaultEngine;

}  // namespace

void SetGameEngineKind(Engine engine) { gEngineKind = engine; }

int RunInitializationScript() {
  CScriptEngine engine(gEngineKind);
  engine.SetCodeBufferSize(0);
  const int r = engine.LoadScript("script/gameinit.c", false);
  if (r == 0) engine.RunScript();
  return r;
}

CScriptEngine& CreateGameEngine() {
  // Assigning alone would build the new engine while the old one still lived, and the old one's
  // end would then free the process-wide pools.
  gGame.reset();
  gGame = std::make_unique<CScriptEngine>(gEngineKind);
  if (const int32_t mode = Settings().debugMode; mode != 0) {
    // Mode 4 gives n = 3, listing and log file both on; mode 1 gives 0, both off.
    const int32_t n = mode - 1;
    gGame->SetListing((n & 2) != 0);
    SetErrorLogFile((n & 1) != 0);
  }
  gGame->SetCodeBufferSize(0);
  gGame->SetSdk(ScriptSdkRecord());
  return *gGame;
}

int LoadGameScript(std::string_view name) { return gGame ? gGame->LoadScript(name, false) : -1; }

int StepGame() { return gGame ? gGame->RunScript() : 0; }

void DestroyGameEngine() { gGame.reset(); }

CScriptEngine* GameEngine() { return gGame.get(); }

}  // namespace tv
