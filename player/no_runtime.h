// Stands in for the script runtime until it is wired to the frame: there is
// no script to run, so the game asks for one and ends.
#pragma once

#include "frame/game_runtime.h"

namespace tv {

class NoRuntime : public GameRuntime {
 public:
  int RunInitialisationScript() override { return -1; }
  void CreateEngine() override {}
  int LoadScript(std::string_view) override { return -1; }
  int RunScript() override { return 0; }
  void DestroyEngine() override {}
};

}  // namespace tv
