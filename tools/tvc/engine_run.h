// Running a script file through the game engine: the script manager with
// every built-in the program has, its nesting and its failure boxes
// (written to standard error), over a display on SDL's dummy drivers.
#pragma once

#include <cstdint>
#include <string_view>

#include "language/vm_context.h"

namespace tv {

struct EngineRunOptions {
  Engine engine = kDefaultEngine;
  uint32_t frames = 1;      // frames to run at most; a halt ends one
  uint32_t bufferSize = 0;  // 0 measures the image first
  bool listing = false;
};

struct EngineRunOutcome {
  int load = 0;         // LoadScript's result
  uint32_t frames = 0;  // frames run
  bool ended = false;   // the script ended (returned, quit or failed)
  bool faulted = false; // it ended by a fault of the machine
  bool failed = false;  // a failure box was shown (a load, a nested script, a fault)
};

EngineRunOutcome RunThroughEngine(std::string_view file, const EngineRunOptions& options);

}  // namespace tv
