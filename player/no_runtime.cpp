// Stands in for the script runtime while it is not in the tree: no script
// runs, so the game asks for one and ends.
#include <algorithm>
#include <chrono>
#include <thread>

#include "player/runtime_parts.h"

namespace tv {
namespace {

class NoRuntime : public GameRuntime {
 public:
  int RunInitialisationScript() override { return -1; }
  void CreateEngine() override {}
  int LoadScript(std::string_view) override { return -1; }
  int RunScript() override { return 0; }
  void DestroyEngine() override {}
};

}  // namespace

void AddRuntimeParts(FrameParts& parts) {
  parts.waitFrame = [next = std::chrono::steady_clock::now()]() mutable {
    next = std::max(next + std::chrono::microseconds(16667), std::chrono::steady_clock::now());
    std::this_thread::sleep_until(next);
  };
}

std::unique_ptr<GameRuntime> MakeGameRuntime(CGameFrame&, DirectDrawDisplay&) { return std::make_unique<NoRuntime>(); }

}  // namespace tv
