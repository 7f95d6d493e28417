// The frame's side of starting a game: the settings made before the
// initialisation script runs, and the game scenario that the message loop
// drives (engine, "script/gamestart.c" or a file the user picks, one slice
// per frame, no question when the game ends by itself).
#pragma once

#include <cstdint>

#include "frame/file_dialog.h"
#include "frame/game_frame.h"
#include "frame/game_runtime.h"

namespace tv {

// Shows the desktop's file-open dialog; replaceable for tests.
using OpenFileDialog = DialogResult (*)(const OpenFileRequest& request);

// The initialisation step of the frame's entry. The frame and the runtime
// stay bound to the game scenario for the rest of the run.
void StartGame(CGameFrame& frame, GameRuntime& runtime, OpenFileDialog dialog = nullptr);

// The game scenario (phases 1 start, 0 one frame, 2 end).
void GameScenario(int32_t phase);

// The close confirmation: 0 (close) when the user answers Yes.
int ConfirmClose();
// The close question's caption and text (UTF-8).
inline constexpr char kCloseQuestionCaption[] = "確認";
inline constexpr char kCloseQuestion[] = "本当に終了するのですか？";

}  // namespace tv
