// What the script runtime gives the program: the runtime the game scenario
// drives, and the frame's timing and pause switch.
#pragma once

#include <memory>

#include "frame/direct_draw_display.h"
#include "frame/frame_devices.h"
#include "frame/game_frame.h"
#include "frame/game_runtime.h"

namespace tv {

// The frame-rate wait, the pause switch and the game timers' pause.
void AddRuntimeParts(FrameParts& parts);
// The runtime, bound to the frame and the display for the whole run.
std::unique_ptr<GameRuntime> MakeGameRuntime(CGameFrame& frame, DirectDrawDisplay& display);

}  // namespace tv
