// The MIDI player: one Standard MIDI File merged into a record list and
// played from a 1 ms tick thread to a MIDI sink. The main thread and the
// tick thread hand the player's fields to each other through two flags:
// stopRequest (the main thread's claim) and busy (a tick step in progress).
// While busy is set only the tick thread touches the fields; once the main
// thread has set stopRequest and seen busy clear, only it does, until it
// starts a timer again.
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sound/midi_sink.h"
#include "sound/midi_timer.h"
#include "sound/smf_song.h"

namespace tv {

struct MidiChannelState {
  uint8_t program = 0, bank = 0, pan = 64, reverb = 0, chorus = 0, volume = 100;
  std::bitset<128> sounding;
};

class CMIDIOutput {
 public:
  using TimerFactory = std::function<std::unique_ptr<MidiTimer>(MidiTick)>;
  static constexpr uint32_t kDefaultTempo = 240000;

  // Without a factory the tick runs on a thread of its own.
  explicit CMIDIOutput(std::unique_ptr<MidiSink> sink, TimerFactory timers = {});
  ~CMIDIOutput();
  CMIDIOutput(const CMIDIOutput&) = delete;
  CMIDIOutput& operator=(const CMIDIOutput&) = delete;

  // LoadMIDI: 0, 1 unreadable or malformed, 2 empty.
  int Open(const char* name);
  // The same from bytes already read (`name` only for the log).
  int OpenData(const uint8_t* data, size_t size, const char* name);
  int Play();
  int Stop();  // also PauseMIDI
  int Replay();
  int Release();
  // The running timer's id, 0 while stopped.
  uint32_t IsPlay() const { return timer_->Id(); }
  void SetLoopMode(bool on) { loop_.store(on); }

  // The timer's callback.
  void OnTimer();

  // For tests and tools: what is loaded and where playback stands. Read
  // only while stopped or from the tick thread.
  bool Loaded() const { return loaded_; }
  const MidiSong& Song() const { return song_; }
  int PauseCount() const { return pauseCount_.load(); }
  uint32_t Tempo() const { return tempo_; }
  size_t EventIndex() const { return index_; }
  uint64_t SongTick() const { return songTick_; }
  const MidiChannelState& Channel(int c) const { return channels_[c]; }
  MidiSink& Sink() { return *sink_; }

 private:
  // The main thread's claim on the fields.
  void Quiesce();
  // Main thread: time base reset, stopRequest released, timer started.
  void Launch();
  // Tick thread: a restart at a tempo change or loop; refused while the
  // main thread claims the fields.
  bool RestartTimer();
  void StopTimer(bool waitForTick);
  // Stop once the fields are ours; `waitForTick` false on the tick thread.
  int Halt(bool waitForTick);
  void SendResume(bool openDevice);
  void ResetChannels();
  void TickStep();
  // False when the tick step must end here (the timer was restarted).
  bool AdvanceTick();
  bool Act(const MidiRecord& r);
  void Send(uint8_t status, uint8_t data1, uint8_t data2);

  std::unique_ptr<MidiSink> sink_;
  std::unique_ptr<MidiTimer> timer_;
  std::atomic<bool> busy_{false};
  std::atomic<bool> stopRequest_{false};
  std::atomic<bool> loop_{true};
  std::atomic<int> pauseCount_{0};

  bool loaded_ = false;
  MidiSong song_;
  uint32_t tempo_ = kDefaultTempo;
  uint32_t timeBase_ = 0;
  uint64_t ticksDone_ = 0;
  size_t index_ = 0;
  uint64_t songTick_ = 0;
  int64_t wait_ = 0;
  bool lagging_ = false;
  bool startDelayPending_ = false;
  uint32_t startDelay_ = 0;
  MidiChannelState channels_[16];
};

}  // namespace tv
