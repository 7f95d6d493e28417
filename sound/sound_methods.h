// The sound operations of the plug-in function table, as plug-ins call
// them: the object's script address first, then the operation's arguments.
// An address that is no live sound is refused (result 1, or 0 for a query),
// so a wild pointer from a plug-in cannot reach the engine.
#pragma once

#include <cstdint>

namespace tv::sound_methods {

int32_t LoadWave(uint32_t sound, uint32_t name);  // name: script address of the text
int32_t Release(uint32_t sound);
int32_t Play(uint32_t sound);
int32_t Stop(uint32_t sound);
int32_t IsPlay(uint32_t sound);
int32_t Pause(uint32_t sound);
int32_t Replay(uint32_t sound);
int32_t SetVolume(uint32_t sound, int32_t volume);
int32_t GetVolume(uint32_t sound);
int32_t SetLoopMode(uint32_t sound, int32_t on);
uint32_t Create();               // a new sound's address; 0 when none can be made
int32_t Destroy(uint32_t sound);  // 0 is allowed

}  // namespace tv::sound_methods
