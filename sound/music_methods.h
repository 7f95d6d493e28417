// The MIDI and CD operations of the plug-in function table, as plug-ins call
// them: the object's script address first, then the operation's arguments.
// Only the one player's address is served; any other is refused (result 1,
// or 0 for a query), so a wild pointer from a plug-in cannot reach the engine.
#pragma once

#include <cstdint>

namespace tv::midi_methods {

int32_t Open(uint32_t midi, uint32_t name);  // name: script address of the text
int32_t Release(uint32_t midi);
int32_t Play(uint32_t midi);
int32_t Replay(uint32_t midi);
int32_t Stop(uint32_t midi);
int32_t IsPlay(uint32_t midi);
int32_t SetLoopMode(uint32_t midi, int32_t on);

}  // namespace tv::midi_methods

namespace tv::cd_methods {

int32_t Open(uint32_t cd);
int32_t Close(uint32_t cd);
int32_t Stop(uint32_t cd);
int32_t Pause(uint32_t cd);
int32_t Replay(uint32_t cd);
int32_t PlayFromStart(uint32_t cd);
int32_t Play(uint32_t cd, int32_t track);
int32_t IsPlay(uint32_t cd);
int32_t SetLoopMode(uint32_t cd, int32_t on);
int32_t GetSongMax(uint32_t cd);
int32_t Eject(uint32_t cd, int32_t flag);

}  // namespace tv::cd_methods
