// The engine side of the two start scripts, as the application frame drives
// them: "script/gameinit.c" once before the window exists, then the game
// engine of the game scenario with "script/gamestart.c".
#pragma once

#include <string_view>

#include "runtime/script_engine.h"

namespace tv {

// The engine that runs both start scripts (the program's default until set).
void SetGameEngineKind(Engine engine);

// Runs "script/gameinit.c" in a temporary engine (a missing file is silent;
// a halt ends it). Returns LoadScript's result: positive means it did not
// compile and the frame must quit.
int RunInitializationScript();

// The game engine of the start phase, made ready for loading: the debug
// mode applied, the code buffer sized by measuring, the SDK record set.
CScriptEngine& CreateGameEngine();
// Loads a start script without reporting a missing file: 0 ready, positive
// compile errors, negative no such file (or no game engine).
int LoadGameScript(std::string_view name);
// One frame of the game: 0 when it has ended.
int StepGame();
// Destroys the game engine; a second call does nothing.
void DestroyGameEngine();
CScriptEngine* GameEngine();

}  // namespace tv
