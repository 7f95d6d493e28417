#include "sound/midi_output.h"

#include <string>

#include "files/file.h"
#include "files/shift_jis.h"
#include "base/error_log.h"

namespace tv {

CMIDIOutput::CMIDIOutput(std::unique_ptr<MidiSink> sink, TimerFactory timers)
    : sink_(sink ? std::move(sink) : std::make_unique<SilentMidiSink>()) {
  MidiTick tick = [this] { OnTimer(); };
  timer_ = timers ? timers(std::move(tick)) : std::make_unique<MidiTickThread>(std::move(tick));
}

CMIDIOutput::~CMIDIOutput() {
  Release();
  StopTimer(true);
  timer_.reset();  // joins the tick thread before the fields go
}

int CMIDIOutput::Open(const char* name) {
  Stop();
  CFile file;
  if (file.Read(name) != kReadOk) {
    ErrorLog(Sjis("CMIDIOutput::Openで読み込むファイルが無い") + (name != nullptr ? name : ""));
    return 1;
  }
  return OpenData(file.GetMemory(), file.GetSize(), name);
}

int CMIDIOutput::OpenData(const uint8_t* data, size_t size, const char* name) {
  Stop();
  if (size == 0) return 2;
  MidiSong song;
  if (!ParseSmf(data, size, &song)) {
    // Nothing of a broken file is played, nor what was loaded before it.
    loaded_ = false;
    song_ = MidiSong{};
    index_ = 0;
    ErrorLog(Sjis("CMIDIOutput::OpenでMIDIファイルの形式が不正") + (name != nullptr ? name : ""));
    return 1;
  }
  song_ = std::move(song);
  loaded_ = true;
  index_ = 0;
  songTick_ = 0;
  wait_ = 0;
  ResetChannels();
  tempo_ = kDefaultTempo;
  sink_->Open(-1);
  return 0;
}

void CMIDIOutput::ResetChannels() {
  for (MidiChannelState& c : channels_) c = MidiChannelState{};
}

void CMIDIOutput::Quiesce() {
  stopRequest_.store(true);
  while (busy_.load()) timer_->Nap();
}

void CMIDIOutput::Launch() {
  timeBase_ = timer_->Now();
  ticksDone_ = 0;
  stopRequest_.store(false);
  timer_->Start();
}

bool CMIDIOutput::RestartTimer() {
  if (stopRequest_.load()) return false;
  timeBase_ = timer_->Now();
  ticksDone_ = 0;
  timer_->Start();
  return true;
}

int CMIDIOutput::Play() {
  pauseCount_.store(0);
  if (!loaded_) return 1;
  Stop();
  Quiesce();
  wait_ = 0;
  ResetChannels();
  tempo_ = kDefaultTempo;
  startDelay_ = timer_->Now() + 100;
  startDelayPending_ = true;
  index_ = 0;
  songTick_ = 0;
  Launch();
  return 0;
}

void CMIDIOutput::StopTimer(bool waitForTick) {
  if (waitForTick) {
    Quiesce();
  } else {
    stopRequest_.store(true);
  }
  timer_->Kill();
}

int CMIDIOutput::Stop() {
  Quiesce();
  return Halt(true);
}

int CMIDIOutput::Halt(bool waitForTick) {
  int count = pauseCount_.load();
  if (count > 0) pauseCount_.store(count + 1);
  if (count < 0) pauseCount_.store(count - 1);
  if (timer_->Id() == 0) return 0;
  pauseCount_.store(1);
  StopTimer(waitForTick);
  // Silenced by volume; the notes themselves are not switched off.
  for (int c = 0; c < 16; ++c) {
    Send(static_cast<uint8_t>(0xB0 | c), 7, 0);
    channels_[c].sounding.reset();
  }
  return 0;
}

int CMIDIOutput::Replay() {
  int count = pauseCount_.load();
  if (count == 0) return 1;
  pauseCount_.store(count - 1);
  if (count - 1 != 0) return 0;
  if (!loaded_) return 1;
  Quiesce();
  SendResume(true);
  Launch();
  return 0;
}

void CMIDIOutput::SendResume(bool openDevice) {
  if (openDevice) sink_->Open(-1);
  for (int c = 0; c < 16; ++c) Send(static_cast<uint8_t>(0xB0 | c), 120, 0);
  for (int c = 0; c < 16; ++c) {
    const MidiChannelState& s = channels_[c];
    uint8_t ch = static_cast<uint8_t>(c);
    Send(0xC0 | ch, s.program, 0);
    Send(0xB0 | ch, 0, s.bank);
    Send(0xB0 | ch, 10, s.pan);
    Send(0xB0 | ch, 91, s.reverb);
    Send(0xB0 | ch, 93, s.chorus);
    Send(0xB0 | ch, 7, s.volume);
  }
}

int CMIDIOutput::Release() {
  if (!loaded_) return 1;
  Stop();
  song_ = MidiSong{};
  loaded_ = false;
  index_ = 0;
  sink_->Reset();
  sink_->Close();
  return 0;
}

void CMIDIOutput::OnTimer() {
  if (busy_.exchange(true)) return;
  // Checked after busy is claimed: the main thread sets stopRequest before it
  // looks at busy, so one of the two always sees the other.
  if (stopRequest_.load()) {
    busy_.store(false);
    return;
  }
  if (startDelayPending_) {
    if (static_cast<int32_t>(timer_->Now() - startDelay_) < 50) {
      busy_.store(false);
      return;
    }
    startDelayPending_ = false;
    timeBase_ = timer_->Now();
  }
  TickStep();
  busy_.store(false);
}

void CMIDIOutput::TickStep() {
  if (index_ >= song_.records.size()) {
    if (!loop_.load()) {
      // The end of the song stops playback from here; busy stays set so the
      // main thread keeps off the fields until this is done.
      Halt(false);
      return;
    }
    index_ = 0;
    songTick_ = 0;
    wait_ = 0;
    if (stopRequest_.load()) return;
    // The device stays as the main thread opened it; a loop only resends.
    SendResume(false);
    RestartTimer();
    return;
  }
  uint64_t elapsed = static_cast<uint32_t>(timer_->Now() - timeBase_);
  uint64_t target = elapsed * song_.division * 1000 / tempo_;
  for (int i = 0; i < 10; ++i) {
    if (ticksDone_ > target) break;
    lagging_ = ticksDone_ + 50 <= target;
    bool more = AdvanceTick();
    ticksDone_ += 1;
    if (!more) break;
  }
}

bool CMIDIOutput::AdvanceTick() {
  if (wait_ > 0) {
    --wait_;
    return true;
  }
  const std::vector<MidiRecord>& records = song_.records;
  bool more = true;
  while (index_ < records.size()) {
    const MidiRecord& r = records[index_];
    if (!Act(r)) more = false;
    songTick_ += r.delta;
    ++index_;
    wait_ = index_ < records.size() ? records[index_].delta : 0;
    if (wait_ != 0) break;
  }
  --wait_;
  return more;
}

bool CMIDIOutput::Act(const MidiRecord& r) {
  uint8_t type = r.status & 0xF0;
  int c = r.status & 0x0F;
  if (r.status == 0xF0) {
    uint32_t i = ExclusiveIndexOf(r);
    if (i < song_.exclusive.size()) sink_->LongMessage(song_.exclusive[i].data(), song_.exclusive[i].size());
    return true;
  }
  if (r.status == 0xFF) {
    if (index_ + 1 >= song_.records.size()) return true;
    const MidiRecord& high = song_.records[index_ + 1];
    uint32_t tempo = TempoOf(r, high);
    ++index_;
    songTick_ += high.delta;
    if (tempo != 0) tempo_ = tempo;
    // The step ends at a tempo change: its target was reckoned at the old one.
    return !RestartTimer();
  }
  if (r.status < 0x80 || r.status > 0xEF) return true;
  bool noteOn = type == 0x90 && r.data2 > 0;
  if (noteOn) channels_[c].sounding.set(r.data1 & 0x7F);
  if ((type == 0x90 && r.data2 == 0) || type == 0x80) channels_[c].sounding.reset(r.data1 & 0x7F);
  if (type == 0xB0) {
    switch (r.data1) {
      case 0: channels_[c].bank = r.data2; break;
      case 7: channels_[c].volume = r.data2; break;
      case 10: channels_[c].pan = r.data2; break;
      case 91: channels_[c].reverb = r.data2; break;
      case 93: channels_[c].chorus = r.data2; break;
      default: break;
    }
  }
  if (type == 0xC0) channels_[c].program = r.data1;
  // A late player skips note-ons to catch up; a note-on of velocity 0 ends a
  // note and still goes out, or the note would sound on.
  if (noteOn && lagging_) return true;
  Send(r.status, r.data1, r.data2);
  return true;
}

void CMIDIOutput::Send(uint8_t status, uint8_t data1, uint8_t data2) {
  sink_->ShortMessage(static_cast<uint32_t>(status) | static_cast<uint32_t>(data1) << 8 | static_cast<uint32_t>(data2) << 16);
}

}  // namespace tv
