// Scenario reading for scripts: a scenario file's passages shown one at a
// time in a text layer, advancing when the player pushes space (or joystick
// button 1), or copied into script buffers with its lines.
#pragma once

#include <cstdint>
#include <functional>

namespace tv {

// Where a passage goes: by default the text-layer pool's layer `layer`
// (its SetText; nothing outside the pool). Tests put another sink here;
// null restores the pool.
using ScenarioTextSink = std::function<void(int32_t layer, const char* text)>;
void SetScenarioTextSink(ScenarioTextSink sink);

// The engine's end closes the open scenario.
void CloseScenario();

namespace builtin {

int32_t OpenSenario(int32_t* args);
int32_t ReadSenario(int32_t* args);
int32_t OpenSenario2(int32_t* args);
int32_t ReadSenarioToString(int32_t* args);
int32_t ReadLineToString(int32_t* args);

}  // namespace builtin
}  // namespace tv
