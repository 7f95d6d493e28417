/*
 * Lets plug-ins drive the players through script addresses. Each operation hands On the registered
 * device, the address it was given, a refusal value and a lambda. The lambda runs on the
 * registered object and only after the addresses match, so the device address passed in is
 * compared but never dereferenced.
 */
#include "sound/music_methods.h"

#include <string>

#include "sound/music_devices.h"

namespace tv {
namespace {

// `op` on the device when `address` is its own, or `refused`.
template <typename Device, typename Op>
int32_t On(Device* device, uint32_t address, int32_t refused, Op op) {
  // Zero is refused on its own, so a null handle could not match even if ToAddr gave 0 for the
  // device.
  if (device == nullptr || address == 0 || ScriptMemory::ToAddr(device) != address) return refused;
  return op(*device);
}

}  // namespace

namespace midi_methods {

int32_t Open(uint32_t midi, uint32_t name) {
  return On(Music().midi, midi, 1, [name](CMIDIOutput& m) {
    // Read only once the handle has matched. An unreadable address becomes an empty name, which
    // Open still receives.
    std::string text(ScriptMemory::Instance().ReadString(name).value_or(""));
    return m.Open(text.c_str());
  });
}
int32_t Release(uint32_t midi) { return On(Music().midi, midi, 1, [](CMIDIOutput& m) { return m.Release(); }); }
int32_t Play(uint32_t midi) { return On(Music().midi, midi, 1, [](CMIDIOutput& m) { return m.Play(); }); }
int32_t Replay(uint32_t midi) { return On(Music().midi, midi, 1, [](CMIDIOutput& m) { return m.Replay(); }); }
int32_t Stop(uint32_t midi) { return On(Music().midi, midi, 1, [](CMIDIOutput& m) { return m.Stop(); }); }
int32_t IsPlay(uint32_t midi) {
  // Refusal has to be 0 here, since any other value would read as playing.
  return On(Music().midi, midi, 0, [](CMIDIOutput& m) { return static_cast<int32_t>(m.IsPlay()); });
}
int32_t SetLoopMode(uint32_t midi, int32_t on) {
  return On(Music().midi, midi, 1, [on](CMIDIOutput& m) {
    m.SetLoopMode(on != 0);
    return 0;
  });
}

}  // namespace midi_methods

namespace cd_methods {

int32_t Open(uint32_t cd) { return On(Music().cd, cd, 1, [](CCDDA& c) { return c.Open(); }); }
// Refused with 1, whereas the CloseCD built-in answers 0 without a player; Stop for MIDI and both
// SetLoopMode operations differ from their built-ins in the same way.
int32_t Close(uint32_t cd) { return On(Music().cd, cd, 1, [](CCDDA& c) { return c.Close(); }); }
int32_t Stop(uint32_t cd) { return On(Music().cd, cd, 1, [](CCDDA& c) { return c.Stop(); }); }
int32_t Pause(uint32_t cd) { return On(Music().cd, cd, 1, [](CCDDA& c) { return c.Pause(); }); }
int32_t Replay(uint32_t cd) { return On(Music().cd, cd, 1, [](CCDDA& c) { return c.Replay(); }); }
int32_t PlayFromStart(uint32_t cd) { return On(Music().cd, cd, 1, [](CCDDA& c) { return c.PlayFromStart(); }); }
int32_t Play(uint32_t cd, int32_t track) { return On(Music().cd, cd, 1, [track](CCDDA& c) { return c.Play(track); }); }
int32_t IsPlay(uint32_t cd) { return On(Music().cd, cd, 0, [](CCDDA& c) { return c.IsPlay(); }); }
int32_t SetLoopMode(uint32_t cd, int32_t on) { return On(Music().cd, cd, 1, [on](CCDDA& c) { return c.SetLoopMode(on != 0); }); }
int32_t GetSongMax(uint32_t cd) { return On(Music().cd, cd, 0, [](CCDDA& c) { return c.GetSongMax(); }); }
int32_t Eject(uint32_t cd, int32_t flag) { return On(Music().cd, cd, 1, [flag](CCDDA& c) { return c.Eject(flag); }); }

}  // namespace cd_methods
}  // namespace tv
