/*
 * Calls the midi_methods and cd_methods functions by 32-bit address and checks their answers,
 * first for the two players' own addresses and then for wrong ones. The fixture builds both
 * players in script memory and publishes them through Music(), the same pointers the test turns
 * into addresses. Its destructor deletes them and leaves Music() empty.
 */
#include "sound/music_methods.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "sound/music_devices.h"
#include "tests/music/midi_fakes.h"
#include "tests/music/smf_bytes.h"
#include "tests/support/current_folder.h"

namespace tv {
namespace {

// The players as the program makes them, in script memory, and reached by
// their 32-bit addresses as plug-ins reach them.
class MusicMethods : public ::testing::Test {
 protected:
  MusicMethods() {
    // The timer factory drops the tick it is handed, so the timer it returns has no way to move
    // the song forward.
    Music().midi = NewInScriptMemory<CMIDIOutput>(std::make_unique<test::RecordingSink>(),
                                                  [](MidiTick) { return std::make_unique<ManualMidiTimer>(); });
    Music().cd = NewInScriptMemory<CCDDA>(nullptr, folder_.Path().string(), nullptr, nullptr);
  }
  ~MusicMethods() override {
    DeleteInScriptMemory(Music().cd);
    DeleteInScriptMemory(Music().midi);
    Music() = {};
  }
  uint32_t Midi() const { return ScriptMemory::ToAddr(Music().midi); }
  uint32_t Cd() const { return ScriptMemory::ToAddr(Music().cd); }

  // Constructed before the fixture's constructor body and destroyed after its destructor body, so
  // the folder outlasts the CD player that was given its path.
  test::CurrentFolder folder_;
};

TEST_F(MusicMethods, TheOnePlayersAnswerAtTheirAddressesOnly) {
  ASSERT_TRUE(ScriptMemory::Instance().Contains(Music().midi));
  ASSERT_TRUE(ScriptMemory::Instance().Contains(Music().cd));
  test::Bytes song = test::Smf(480, {test::Track({0x00, 0x90, 60, 100})});
  std::string bytes(song.begin(), song.end());
  FILE* f = std::fopen(folder_.Path("a.mid").c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  Addr name = ScriptMemory::Instance().Allocate(8);
  // Six bytes: five letters and the terminating zero.
  std::memcpy(HostPtr(name), "a.mid", 6);

  EXPECT_EQ(midi_methods::Play(Midi()), 1);  // nothing loaded
  EXPECT_EQ(midi_methods::Open(Midi(), name), 0);
  EXPECT_EQ(midi_methods::Play(Midi()), 0);
  EXPECT_EQ(midi_methods::Stop(Midi()), 0);
  EXPECT_EQ(midi_methods::Replay(Midi()), 0);
  EXPECT_EQ(midi_methods::Release(Midi()), 0);
  EXPECT_EQ(cd_methods::Open(Cd()), 1);  // no disc here
  EXPECT_EQ(cd_methods::SetLoopMode(Cd(), 1), 0);
  EXPECT_EQ(cd_methods::GetSongMax(Cd()), 0);

  // Anything but the players' own addresses is refused.
  for (uint32_t wrong : {0u, Midi() + 4, Cd(), static_cast<uint32_t>(name)}) {
    // Being in script memory is not enough: the name's address and the CD player's are refused
    // too.
    EXPECT_EQ(midi_methods::Open(wrong, name), 1);
    EXPECT_EQ(midi_methods::Play(wrong), 1);
  }
  for (uint32_t wrong : {0u, Midi(), Cd() + 16}) {
    EXPECT_EQ(cd_methods::Play(wrong, 1), 1);
    // Refusal here is 0, the same as not playing, where the others answer 1.
    EXPECT_EQ(cd_methods::IsPlay(wrong), 0);
    EXPECT_EQ(cd_methods::Eject(wrong, 1), 1);
  }
  ScriptMemory::Instance().Free(name);
}

}  // namespace
}  // namespace tv
