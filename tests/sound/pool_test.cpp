// The sound pool in script memory and the table's operations on sound
// addresses, as plug-ins use them.
#include "sound/sound_methods.h"
#include "sound/sound_pool.h"
#include "tests/sound/sound_fixture.h"

namespace tv::test {
namespace {

using PoolTest = SoundTest;

Addr Text(const char* s) {
  Addr a = ScriptMemory::Instance().Allocate(static_cast<uint32_t>(std::strlen(s) + 1));
  std::memcpy(HostPtr(a), s, std::strlen(s) + 1);
  return a;
}

TEST_F(PoolTest, ElementsAre32BytesApartAndTheTablesOperationsWorkOnThem) {
  WriteFile("t.wav", PcmWave(48000, 1, Sine(48000, 1, 480, 1000)));
  SoundPool::Recreate(3);
  const Addr pool = SoundPool::Address();
  ASSERT_NE(pool, 0u);
  EXPECT_EQ(ScriptMemory::ToAddr(SoundPool::At(2)), pool + 64);
  EXPECT_EQ(SoundPool::At(3), nullptr);
  EXPECT_EQ(sound_methods::LoadWave(pool + 32, Text("t.wav")), 0);
  EXPECT_FALSE(SoundPool::At(1)->IsEmpty());
  EXPECT_EQ(sound_methods::SetLoopMode(pool + 32, 1), 0);
  EXPECT_EQ(sound_methods::Play(pool + 32), 0);
  EXPECT_EQ(sound_methods::IsPlay(pool + 32), 1);
  EXPECT_EQ(sound_methods::SetVolume(pool + 32, -100), 0);
  EXPECT_EQ(sound_methods::GetVolume(pool + 32), -100);
  EXPECT_EQ(sound_methods::Pause(pool + 32), 0);
  EXPECT_EQ(sound_methods::Replay(pool + 32), 0);
  EXPECT_EQ(sound_methods::Stop(pool + 32), 0);
  EXPECT_EQ(sound_methods::Release(pool + 32), 0);
  EXPECT_TRUE(SoundPool::At(1)->IsEmpty());
  // Addresses that hold no sound are refused.
  EXPECT_EQ(sound_methods::Play(pool + 16), 1);
  EXPECT_EQ(sound_methods::LoadWave(0x10, Text("t.wav")), 1);
  SoundPool::Destroy();
}

TEST_F(PoolTest, PlugInSoundsJoinTheRegistryAndOnlyTheyCanBeDestroyed) {
  WriteFile("t.wav", PcmWave(48000, 1, Sine(48000, 1, 480, 1000)));
  SoundPool::Recreate(1);
  const Addr made = sound_methods::Create();
  ASSERT_NE(made, 0u);
  EXPECT_EQ(sound_methods::LoadWave(made, Text("t.wav")), 0);
  EXPECT_EQ(sound_methods::Play(made), 0);
  CSound::PauseAll();
  EXPECT_EQ(sound_methods::IsPlay(made), 0);
  // The pool's own element (a 32-byte block here) is not the plug-in's to destroy.
  sound_methods::Destroy(SoundPool::Address());
  EXPECT_NE(CSound::Live(SoundPool::At(0)), nullptr);
  EXPECT_EQ(sound_methods::Destroy(made), 0);
  EXPECT_EQ(CSound::Live(HostPtr(made)), nullptr);
  EXPECT_EQ(sound_methods::Destroy(0), 0);
  SoundPool::Destroy();
}

}  // namespace
}  // namespace tv::test

namespace tv::test {
namespace {

TEST_F(PoolTest, ASoundOverwrittenByAScriptIsEmptyNotACrash) {
  WriteFile("t.wav", PcmWave(48000, 1, Sine(48000, 1, 480, 1000)));
  SoundPool::Recreate(2);
  CSound& s = *SoundPool::At(0);
  ASSERT_EQ(s.LoadWaveFile("t.wav"), 0);
  // A stray store over the whole element.
  std::memset(static_cast<void*>(&s), 0x5A, SoundPool::kElementSize);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.Play(), 1);
  EXPECT_EQ(s.GetPos(), -1);
  EXPECT_EQ(s.Name(), "");
  EXPECT_EQ(s.Release(), 0);
  // The slot still loads afterwards.
  EXPECT_EQ(s.LoadWaveFile("t.wav"), 0);
  EXPECT_EQ(s.Play(), 0);
  SoundPool::Destroy();
}

}  // namespace
}  // namespace tv::test
