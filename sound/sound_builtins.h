// The wave-sound built-ins: the sound number indexes the pool; a number
// outside it is treated as an empty slot.
#pragma once

#include <cstdint>

namespace tv::sound_script {

int32_t LoadWave(int32_t* args);
int32_t PlayWave(int32_t* args);
int32_t PlayWave2(int32_t* args);
int32_t StopWave(int32_t* args);
int32_t PauseWave(int32_t* args);
int32_t ReplayWave(int32_t* args);
int32_t IsPlayWave(int32_t* args);
int32_t ReleaseWave(int32_t* args);
int32_t ReleaseWaveAll(int32_t* args);
int32_t SetLoopModeWave(int32_t* args);
int32_t SetVolumeWave(int32_t* args);
int32_t SetVolumeWaveAll(int32_t* args);
int32_t SetWaveFormat(int32_t* args);
int32_t GetPosWave(int32_t* args);
int32_t SetPosWave(int32_t* args);
int32_t GetFrequencyWave(int32_t* args);
int32_t SetFrequencyWave(int32_t* args);

}  // namespace tv::sound_script
