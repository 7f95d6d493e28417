// What the frame needs of the script runtime to start a game and run it:
// the initialisation script in a temporary engine, and the game engine that
// the game scenario builds, loads, steps and destroys.
#pragma once

#include <string_view>

namespace tv {

class GameRuntime {
 public:
  virtual ~GameRuntime() = default;
  // Compiles and runs "script/gameinit.c" once in a temporary engine: the
  // load result (0 ran, > 0 compile errors, < 0 no such script).
  virtual int RunInitialisationScript() = 0;
  // The game engine, made ready for loading (debug mode, code buffer
  // sizing, the SDK record).
  virtual void CreateEngine() = 0;
  // Loads a start script without reporting a missing file: 0 ready,
  // > 0 compile errors, < 0 no such file.
  virtual int LoadScript(std::string_view name) = 0;
  // One frame of the game: non-zero while it wants further frames.
  virtual int RunScript() = 0;
  // Destroys the game engine; nothing happens when there is none.
  virtual void DestroyEngine() = 0;
};

}  // namespace tv
