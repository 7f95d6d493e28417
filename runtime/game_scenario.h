// The engine side of the two start scripts, as the application frame drives
// them: "script/gameinit.c" once before the window exists, then the game
// engine of the game scenario with "script/gamestart.c".
#pragma once

#include <string_view>

#include "runtime/script_engine.h"

namespace tv {

// Runs "script/gameinit.c" in a temporary engine (a missing file is silent;
// a halt ends it). Returns LoadScript's result: positive means it did not
// compile and the frame must quit.
int RunInitializationScript();

// Start phase: builds the game engine, applies the debug mode and loads
// "script/gamestart.c". 0 when the game is ready; negative when the script
// is missing (the frame offers its file dialog, then GameLoadChosen);
// positive when it did not compile (the scenario ends).
int GameStart();
// Loads the file the user picked in place of the missing start script.
int GameLoadChosen(std::string_view path);
// Step phase: one frame of the game; 0 when the game has ended.
int GameStep();
// End phase: destroys the game engine; a second call does nothing.
void GameEnd();
CScriptEngine* GameEngine();

}  // namespace tv
