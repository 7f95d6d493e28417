// A plug-in function called from a script against the same function
// registered as a built-in (the same cost is the goal), and SpriteDraw of
// 500 sprites against 500 Blt calls from the script, one frame per
// iteration, on a 640 x 480 display over a device without a screen.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "graphics/bmp_writer.h"
#include "graphics/display.h"
#include "runtime/game_scenario.h"
#include "runtime/plugin_import.h"
#include "sdk/tamvero_plugin.h"
#include "tests/graphics/fake_display_device.h"
#include "tests/support/current_folder.h"

namespace {

using tv::test::CurrentFolder;

// A display, the plug-ins of this build, and a game engine running
// "script/gamestart.c" one frame per RunScript.
class Game {
 public:
  explicit Game(const std::string& source, const char* builtinTwice = nullptr) {
    tv::SetInstalledPluginFolders({TV_PLAYER_DIR, TV_EXAMPLE_DIR});
    display_.SetPlatform(&device_);
    tv::CDirectDraw::SetCurrent(&display_);
    display_.SetDisplay(1, 640, 480, 32);
    display_.Initialize(0);
    // The colours form a gradient, and the fixed 0x400000 keeps every pixel from being 0.
    folder_.Write("s.bmp", tv::EncodeBmp24(16, 16, [](uint32_t x, uint32_t y) { return x * 16 | y << 12 | 0x400000; }));
    folder_.Write("script/gamestart.c", tv::test::WithCrLf(source));
    engine_ = &tv::CreateGameEngine();
    // Must come after the engine exists and before the script loads, so that the name is there for
    // the script to use.
    if (builtinTwice != nullptr) engine_->names().RegisterFunction(builtinTwice, ExampleTwice());
    // This first RunScript takes the script to its first halt, so loading and set-up are done
    // before timing begins and each later Frame is one pass of its endless loop.
    ok_ = engine_->LoadScript("script/gamestart.c", false) == 0 && engine_->RunScript() != 0;
  }
  // The engine goes first, while the display its script draws on still works; the current display
  // is cleared before display_ itself is destroyed.
  ~Game() {
    tv::DestroyGameEngine();
    display_.Terminate();
    tv::CDirectDraw::SetCurrent(nullptr);
    tv::SetInstalledPluginFolders({});
  }
  bool ok() const { return ok_; }
  int Frame() { return engine_->RunScript(); }

  // The example plug-in's Twice, taken from its own function list.
  static tv::BuiltinHandler ExampleTwice() {
    // Opened once and never closed, so the handler returned stays valid for every later Game.
    static void* library = dlopen(TV_EXAMPLE_DIR "/example.so", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    auto inquire = reinterpret_cast<const TvFunction* (*)()>(dlsym(library, "InquireFunction"));
    // The list ends at the entry whose function is null.
    for (const TvFunction* f = inquire(); f->function != nullptr; ++f)
      if (std::string(f->name) == "Twice") return f->function;
    return nullptr;
  }

 private:
  // Members are destroyed in reverse, so display_ goes before the device_ it points to, and the
  // folder goes last.
  CurrentFolder folder_;
  tv::testing::FakeDisplayDevice device_;
  tv::CDirectDraw display_;
  tv::CScriptEngine* engine_ = nullptr;
  bool ok_ = false;
};

constexpr int kCalls = 1000;

// The first halt ends the set-up run; after it, each frame evaluates the call kCalls times and
// halts. The text may use i and s, the script's own variables.
std::string CallLoop(const std::string& call) {
  return "import \"example\"\nvoid main()\n{\n  int i;\n  int s;\n  halt;\n  while (1) {\n    i = 0;\n    s = 0;\n"
         "    while (i < " + std::to_string(kCalls) + ") {\n      s = s + " + call + ";\n      i = i + 1;\n    }\n"
         "    halt;\n  }\n}\n";
}

void BM_ScriptCall(benchmark::State& state, const std::string& call, const char* builtin) {
  Game game(CallLoop(call), builtin);
  if (!game.ok()) {
    state.SkipWithError("the script did not start");
    return;
  }
  for (auto _ : state) game.Frame();
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK_CAPTURE(BM_ScriptCall, plugin, std::string("Twice(i)"), nullptr);
BENCHMARK_CAPTURE(BM_ScriptCall, builtin, std::string("BuiltinTwice(i)"), "BuiltinTwice");
// The same loop and import without a call: taking its time from the other two leaves roughly what
// the call itself costs.
BENCHMARK_CAPTURE(BM_ScriptCall, no_call, std::string("i + i"), nullptr);

// Has to agree with the 500 and 499 written out in the script texts below.
constexpr int kSprites = 500;

// Spreads the sprites without randomness: sprite 20 lands at 740 % 620 = 120, 1060 % 460 = 140.
// With x at most 619 and y at most 459, a 16 x 16 picture stays inside 640 x 480, so no clipping
// enters the comparison.
const char* kPositions =
    "int xs[500];\nint ys[500];\n"
    "void Place()\n{\n  int i;\n  i = 0;\n  while (i < 500) {\n"
    "    xs[i] = (i * 37) % 620;\n    ys[i] = (i * 53) % 460;\n    i = i + 1;\n  }\n}\n";

void BM_Frame(benchmark::State& state, const std::string& source) {
  Game game(source);
  if (!game.ok()) {
    state.SkipWithError("the script did not start");
    return;
  }
  for (auto _ : state) game.Frame();
  state.SetItemsProcessed(state.iterations() * kSprites);
}

// Sprites are set up and placed before the first halt, so a timed frame holds a single SpriteDraw
// call.
BENCHMARK_CAPTURE(BM_Frame, sprite_draw_500,
                  std::string("import \"qoruSprite\"\n") + kPositions +
                      "void main()\n{\n  int i;\n  LoadBitmap(\"s.bmp\", 0, 0);\n  Place();\n  i = 0;\n"
                      "  while (i < 500) {\n    SetSprite(i, 0);\n    SpriteMove(i, xs[i], ys[i]);\n    i = i + 1;\n  }\n"
                      "  halt;\n  while (1) {\n    SpriteDraw(0, 499);\n    halt;\n  }\n}\n")
    ->Unit(benchmark::kMicrosecond);
// Here the script's own loop, array reads and 500 calls are part of the timed frame. Counting down
// draws sprite 0 last, on top where pictures overlap.
BENCHMARK_CAPTURE(BM_Frame, blt_500,
                  std::string(kPositions) +
                      "void main()\n{\n  int i;\n  LoadBitmap(\"s.bmp\", 0, 0);\n  Place();\n  halt;\n"
                      "  while (1) {\n    i = 499;\n    while (i >= 0) {\n      Blt(0, xs[i], ys[i]);\n      i = i - 1;\n"
                      "    }\n    halt;\n  }\n}\n")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
