#include "sound/fluid_synth_sink.h"

#include <fluidsynth.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <vector>

namespace tv {
namespace {

constexpr int kBlock = 256;
// About 25 ms ahead at 48 kHz: enough to ride out a late wake-up, short
// enough that notes do not lag the tick.
constexpr size_t kAhead = 1200;

void NapMs(long ms) {
  timespec t{0, ms * 1'000'000L};
  nanosleep(&t, nullptr);
}

}  // namespace

FluidSynthSink::FluidSynthSink(std::string soundFont, AudioOutput* output)
    : soundFont_(std::move(soundFont)), fixedOutput_(output) {
  // The shared output may not exist yet; Open brings the rate in line.
  int rate = fixedOutput_ != nullptr ? fixedOutput_->SampleRate() : 48000;
  loader_ = std::thread([instrument = instrument_, font = soundFont_, rate] { Load(*instrument, font, rate); });
}

FluidSynthSink::~FluidSynthSink() {
  Close();
  if (joined_) return;
  if (instrument_->done.load()) {
    loader_.join();
  } else {
    loader_.detach();
  }
}

FluidSynthSink::Instrument::~Instrument() {
  if (synth != nullptr) delete_fluid_synth(synth);
  if (settings != nullptr) delete_fluid_settings(settings);
}

void FluidSynthSink::Load(Instrument& in, const std::string& soundFont, int rate) {
  // Only spare CPU: the load (and the OpenMP workers FluidSynth starts for
  // it, which inherit this) must not slow the game starting beside it.
  sched_param idle{};
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
  in.settings = new_fluid_settings();
  if (in.settings != nullptr) {
    fluid_settings_setnum(in.settings, "synth.sample-rate", rate);
    fluid_settings_setint(in.settings, "synth.threadsafe-api", 1);
    in.synth = new_fluid_synth(in.settings);
    if (in.synth != nullptr) in.loaded = fluid_synth_sfload(in.synth, soundFont.c_str(), 1) != FLUID_FAILED;
  }
  in.done.store(true);
}

bool FluidSynthSink::Ready() {
  if (!joined_) {
    // Someone waits for it now: the load is no longer spare work.
    sched_param normal{};
    if (!instrument_->done.load()) pthread_setschedparam(loader_.native_handle(), SCHED_OTHER, &normal);
    loader_.join();
    joined_ = true;
    settings_ = instrument_->settings;
    synth_ = instrument_->synth;
    loaded_ = instrument_->loaded;
  }
  return loaded_;
}

void FluidSynthSink::Open(int) {
  if (Accepting() || !Ready()) return;
  output_ = fixedOutput_ != nullptr ? fixedOutput_ : SharedAudioOutput();
  if (output_ == nullptr) return;  // no device: messages are dropped
  double rate = 0;
  fluid_settings_getnum(settings_, "synth.sample-rate", &rate);
  if (static_cast<int>(rate) != output_->SampleRate()) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    fluid_synth_set_sample_rate(synth_, static_cast<float>(output_->SampleRate()));
#pragma GCC diagnostic pop
  }
  open_.store(true, std::memory_order_release);
  rendering_.store(true);
  renderer_ = std::thread([this] { Render(); });
  output_->Attach(this);
}

void FluidSynthSink::Close() {
  if (!Accepting()) return;
  open_.store(false, std::memory_order_release);
  // An output the frame has already closed is gone with its streams.
  if (output_ == fixedOutput_ || output_ == SharedAudioOutput()) output_->Detach(this);
  rendering_.store(false);
  renderer_.join();
  fluid_synth_system_reset(synth_);
  output_ = nullptr;
}

void FluidSynthSink::ShortMessage(uint32_t packed) {
  if (!Accepting()) return;
  int status = packed & 0xFF, d1 = (packed >> 8) & 0x7F, d2 = (packed >> 16) & 0x7F;
  int c = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth_, c, d1); break;
    case 0x90:
      if (d2 == 0) fluid_synth_noteoff(synth_, c, d1);
      else fluid_synth_noteon(synth_, c, d1, d2);
      break;
    case 0xA0: fluid_synth_key_pressure(synth_, c, d1, d2); break;
    case 0xB0: fluid_synth_cc(synth_, c, d1, d2); break;
    case 0xC0: fluid_synth_program_change(synth_, c, d1); break;
    case 0xD0: fluid_synth_channel_pressure(synth_, c, d1); break;
    case 0xE0: fluid_synth_pitch_bend(synth_, c, d1 | d2 << 7); break;
    default: break;
  }
}

void FluidSynthSink::LongMessage(const uint8_t* data, size_t size) {
  if (!Accepting()) return;
  const uint8_t* body = nullptr;
  size_t length = 0;
  ExclusiveBody(data, size, &body, &length);
  if (length == 0 || length > 0x7fffffff) return;
  fluid_synth_sysex(synth_, reinterpret_cast<const char*>(body), static_cast<int>(length), nullptr, nullptr, nullptr, 0);
}

void FluidSynthSink::Reset() {
  if (!Accepting()) return;
  fluid_synth_all_notes_off(synth_, -1);
  fluid_synth_all_sounds_off(synth_, -1);
}

void FluidSynthSink::MixInto(float* out, size_t frames) { ring_.MixInto(out, frames); }

void FluidSynthSink::RenderForTest(float* out, size_t frames) {
  fluid_synth_write_float(synth_, static_cast<int>(frames), out, 0, 2, out, 1, 2);
}

void FluidSynthSink::Render() {
  std::vector<float> block(2 * kBlock);
  // Blocks rendered since the last voice ended; past the reverb's tail the
  // synthesizer rests until a note sounds again.
  const size_t tail = static_cast<size_t>(3 * output_->SampleRate() / kBlock);
  size_t quiet = tail + 1;
  while (rendering_.load()) {
    if (ring_.Readable() + kBlock > kAhead || ring_.Writable() < kBlock) {
      NapMs(2);
      continue;
    }
    quiet = fluid_synth_get_active_voice_count(synth_) > 0 ? 0 : quiet + 1;
    if (quiet > tail) {
      NapMs(5);
      continue;
    }
    fluid_synth_write_float(synth_, kBlock, block.data(), 0, 2, block.data(), 1, 2);
    ring_.Write(block.data(), kBlock);
  }
}

}  // namespace tv
