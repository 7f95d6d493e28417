// One wave sound: a slot of the sound pool or an object a plug-in made. It
// owns one buffer of the mixer holding the whole decoded sound. The object
// lives in script memory (32 bytes), so plug-ins hold its script address;
// its operations are plain member functions callable on that address. A
// script can write over script memory, so the object holds no host pointer:
// its buffer and name are handles that a stray value cannot turn into one.
#pragma once

#include <cstdint>
#include <string_view>

namespace tv {

class WaveBuffer;

class CSound {
 public:
  CSound();
  ~CSound();
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  // 0 loaded (or no sound device), 1 read error or duplicate failed, 2..10
  // as the failing step of the load; each failure is logged.
  int32_t LoadWaveFile(std::string_view name);
  // The same from a file image already read.
  int32_t LoadWaveImage(std::string_view name, const uint8_t* image, uint32_t size);
  int32_t Release();
  // 0, 1 empty slot, or the result of Restore for a lost buffer.
  int32_t Play(int32_t position = 0);
  int32_t Stop();
  int32_t Pause();
  int32_t Replay();
  int32_t IsPlay() const;
  void SetLoopMode(bool on) { loop_ = on; }
  int32_t SetVolume(int32_t volume);
  int32_t GetVolume() const;
  int32_t GetPos() const;
  int32_t SetPos(int32_t position);
  int32_t GetFrequency() const;
  int32_t SetFrequency(int32_t frequency);
  int32_t Restore();

  static void ReleaseAll();
  static void RestoreAll();
  static void PauseAll();
  static void ReplayAll();

  // The sound at `p` when one lives there, else null.
  static CSound* Live(void* p);

  bool IsEmpty() const { return Buffer() == nullptr; }
  std::string_view Name() const;
  int32_t PauseCount() const { return pauseCount_; }
  bool Loop() const { return loop_; }
  WaveBuffer* Buffer() const;

 private:
  void SetName(std::string_view name);
  void SetBuffer(WaveBuffer* buffer);
  int32_t Fail(int32_t code, std::string_view utf8Message);

  uint32_t buffer_ = 0;  // handle; 0 = empty slot
  uint32_t name_ = 0;    // handle; 0 = no name
  int32_t pauseCount_ = 0;
  bool loop_ = false;
  uint32_t bytesPerSecond_ = 0;
};

static_assert(sizeof(CSound) <= 32, "a sound is a 32-byte element of the pool in script memory");

}  // namespace tv
