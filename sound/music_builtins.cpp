/*
 * Forwards script calls to the two players held by Music() and answers with a fixed value when a
 * player is absent. Arguments are unpacked through ScriptArgs, and results go back to the script
 * as plain 32-bit integers.
 */
#include "sound/music_builtins.h"

#include <string>

#include "language/script_args.h"
#include "sound/music_devices.h"

namespace tv::builtins {
namespace {

// Looked up on each call, so a player registered later is found without any set-up here.
CMIDIOutput* Midi() { return Music().midi; }
CCDDA* Cd() { return Music().cd; }

}  // namespace

int32_t LoadMIDI(int32_t* args) {
  if (Midi() == nullptr) return 1;
  // The string owns the text until Open returns; text that cannot be had becomes an empty name,
  // and Open still runs.
  std::string name(ScriptArgs(args).Text(0).value_or(""));
  return Midi()->Open(name.c_str());
}
int32_t PlayMIDI(int32_t*) { return Midi() != nullptr ? Midi()->Play() : 1; }
int32_t StopMIDI(int32_t*) { return Midi() != nullptr ? Midi()->Stop() : 0; }
int32_t ReplayMIDI(int32_t*) { return Midi() != nullptr ? Midi()->Replay() : 1; }
int32_t ReleaseMIDI(int32_t*) { return Midi() != nullptr ? Midi()->Release() : 1; }
// The value is the timer's id, not a plain 1. Ids from 0x80000000 up turn negative, so test for
// non-zero rather than for greater than 0.
int32_t IsPlayMIDI(int32_t*) { return Midi() != nullptr ? static_cast<int32_t>(Midi()->IsPlay()) : 0; }
int32_t SetLoopModeMIDI(int32_t* args) {
  if (Midi() != nullptr) Midi()->SetLoopMode(ScriptArgs(args).Int(0) != 0);
  return 0;
}

int32_t OpenCD(int32_t*) { return Cd() != nullptr ? Cd()->Open() : 1; }
int32_t CloseCD(int32_t*) { return Cd() != nullptr ? Cd()->Close() : 0; }
int32_t StopCD(int32_t*) { return Cd() != nullptr ? Cd()->Stop() : 1; }
int32_t PauseCD(int32_t*) { return Cd() != nullptr ? Cd()->Pause() : 1; }
int32_t ReplayCD(int32_t*) { return Cd() != nullptr ? Cd()->Replay() : 1; }
int32_t PlayCDFromStart(int32_t*) { return Cd() != nullptr ? Cd()->PlayFromStart() : 1; }
int32_t PlayCD(int32_t* args) { return Cd() != nullptr ? Cd()->Play(ScriptArgs(args).Int(0)) : 1; }
int32_t PlayCDFromTo(int32_t* args) {
  ScriptArgs a(args);
  return Cd() != nullptr ? Cd()->PlayTracks(a.Int(0), a.Int(1)) : 1;
}
int32_t PlayCDPos(int32_t* args) {
  ScriptArgs a(args);
  // Negative script values wrap here: -1 arrives as 4294967295.
  return Cd() != nullptr ? Cd()->PlayPos(static_cast<uint32_t>(a.Int(0)), static_cast<uint32_t>(a.Int(1))) : 1;
}
int32_t IsPlayCD(int32_t*) { return Cd() != nullptr ? Cd()->IsPlay() : 0; }
int32_t SetLoopModeCD(int32_t* args) { return Cd() != nullptr ? Cd()->SetLoopMode(ScriptArgs(args).Int(0) != 0) : 0; }
int32_t GetSongMaxCD(int32_t*) { return Cd() != nullptr ? Cd()->GetSongMax() : 0; }
int32_t GetCurrentPosCD(int32_t*) { return Cd() != nullptr ? static_cast<int32_t>(Cd()->GetCurrentPos()) : 0; }
int32_t EjectCD(int32_t* args) { return Cd() != nullptr ? Cd()->Eject(ScriptArgs(args).Int(0)) : 1; }

}  // namespace tv::builtins
