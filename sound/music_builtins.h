// The MIDI and CD built-ins, on the one CMIDIOutput and the one CCDDA.
#pragma once

#include <cstdint>

namespace tv::builtins {

int32_t LoadMIDI(int32_t* args);
int32_t PlayMIDI(int32_t* args);
int32_t StopMIDI(int32_t* args);  // also PauseMIDI
int32_t ReplayMIDI(int32_t* args);
int32_t ReleaseMIDI(int32_t* args);
int32_t IsPlayMIDI(int32_t* args);
int32_t SetLoopModeMIDI(int32_t* args);

int32_t OpenCD(int32_t* args);
int32_t CloseCD(int32_t* args);
int32_t StopCD(int32_t* args);
int32_t PauseCD(int32_t* args);
int32_t ReplayCD(int32_t* args);
int32_t PlayCDFromStart(int32_t* args);
int32_t PlayCD(int32_t* args);
int32_t PlayCDFromTo(int32_t* args);
int32_t PlayCDPos(int32_t* args);
int32_t IsPlayCD(int32_t* args);
int32_t SetLoopModeCD(int32_t* args);
int32_t GetSongMaxCD(int32_t* args);
int32_t GetCurrentPosCD(int32_t* args);
int32_t EjectCD(int32_t* args);

}  // namespace tv::builtins
