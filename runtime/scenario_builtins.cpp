/*
 * Serves scenario calls from one process-wide reader, so opening a scenario replaces the one open
 * before. A passage goes through the engine's scenario buffer to the sink with the remembered
 * layer, or through a local copy into a buffer the script names. Result 2 means that opening
 * failed and 3 that no scenario is open.
 */
#include "runtime/scenario_builtins.h"

#include <string>
#include <vector>

#include "files/scenario_reader.h"
#include "graphics/text_layer.h"
#include "input/keyboard_builtins.h"
#include "language/script_args.h"
#include "runtime/core_builtins.h"
#include "runtime/engine_pools.h"
#include "runtime/platform_settings.h"

namespace tv {
namespace {

void ShowInTextLayer(int32_t layer, const char* text) {
  if (TextLayer* t = TextLayerPool::At(layer)) t->SetText(text);
}

struct Scenario {
  ScenarioReader reader;
  int32_t layer = 0;
  ScenarioTextSink sink = ShowInTextLayer;
};

Scenario& State() {
  static Scenario s;
  return s;
}

// The string-length setting bounds every copy; script buffers are that long.
uint32_t StringLength() { return Settings().stringLength > 0 ? static_cast<uint32_t>(Settings().stringLength) : 0; }

int32_t ShowNextPassage() {
  Scenario& s = State();
  if (!s.reader.IsOpen()) return 3;
  Addr buffer = ScenarioBuffer();
  char* out = buffer != 0 ? static_cast<char*>(HostPtr(buffer)) : nullptr;
  if (s.reader.NextPassage(out, out != nullptr ? StringLength() : 0) != 0) return 1;
  s.sink(s.layer, out);
  return 0;
}

// The old scenario is closed before the name is looked at, so a refused name also leaves none
// open.
int32_t Open(const char* builtin, const ScriptArgs& a) {
  State().reader.Close();
  std::optional<std::string_view> name = a.Text(0);
  if (!name) {
    RefuseArgument(builtin);
    return 2;
  }
  return State().reader.Open(std::string(*name).c_str()) ? 0 : 2;
}

// Reads with `next` into a copy of the string length, then into the script's
// buffer, whose every byte written is checked first.
template <typename Next>
int32_t ReadIntoScript(const char* builtin, int32_t* args, Next next) {
  Scenario& s = State();
  if (!s.reader.IsOpen()) return 3;
  ScriptArgs a(args);
  // Checked before `next` runs, so a call refused here takes nothing from the scenario.
  if (a.Buffer(0, 1) == nullptr) {
    RefuseArgument(builtin);
    return 1;
  }
  // One zeroed byte more than `next` is told of: with a string length of 255 the copy has 256
  // bytes, and the last one still ends a text that fills all 255.
  std::vector<char> text(StringLength() + 1, '\0');
  int r = next(s.reader, text.data(), StringLength());
  if (r != 0) return r;
  if (!a.WriteText(0, text.data())) {
    RefuseArgument(builtin);
    return 1;
  }
  return 0;
}

}  // namespace

void SetScenarioTextSink(ScenarioTextSink sink) { State().sink = sink ? std::move(sink) : ShowInTextLayer; }

void CloseScenario() { State().reader.Close(); }

namespace builtin {

int32_t OpenSenario(int32_t* args) {
  ScriptArgs a(args);
  // A failed open returns before the layer is stored, so the earlier layer number stays.
  if (int32_t r = Open("OpenSenario", a); r != 0) return r;
  State().layer = a.Int(1);
  return ShowNextPassage();
}

int32_t ReadSenario(int32_t*) {
  // KeyInput has to come before the key test. Without a push the result is 0, the same as for a
  // passage shown.
  builtins::KeyInput(nullptr);
  if (builtins::IsPushSpaceKey(nullptr) == 0) return 0;
  return ShowNextPassage();
}

int32_t OpenSenario2(int32_t* args) { return Open("OpenSenario2", ScriptArgs(args)); }

int32_t ReadSenarioToString(int32_t* args) {
  return ReadIntoScript("ReadSenarioToString", args,
                        [](ScenarioReader& r, char* out, uint32_t n) { return r.NextPassage(out, n); });
}

int32_t ReadLineToString(int32_t* args) {
  return ReadIntoScript("ReadLineToString", args,
                        [](ScenarioReader& r, char* out, uint32_t n) { return r.NextLine(out, n); });
}

}  // namespace builtin
}  // namespace tv
