// The software synthesizer behind MIDI output: FluidSynth with a General
// MIDI SoundFont, rendering on a thread of its own into a ring that the
// audio output's callback reads. The SoundFont loads in the background from
// construction on; Open waits for it.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "sound/audio_output.h"
#include "sound/audio_ring.h"
#include "sound/midi_sink.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace tv {

class FluidSynthSink final : public MidiSink, public AudioStream {
 public:
  // `output` null: the shared output at Open.
  explicit FluidSynthSink(std::string soundFont, AudioOutput* output = nullptr);
  ~FluidSynthSink() override;

  // True once the SoundFont is in (waits for the load).
  bool Ready();

  void Open(int device) override;
  void ShortMessage(uint32_t packed) override;
  void LongMessage(const uint8_t* data, size_t size) override;
  void Reset() override;
  void Close() override;

  void MixInto(float* out, size_t frames) override;

  // Renders `frames` frames straight from the synthesizer (benchmarks).
  void RenderForTest(float* out, size_t frames);

 private:
  // What the loader thread builds; it outlives the sink when the program
  // ends before the SoundFont is in, so the end never waits for the load.
  struct Instrument {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    bool loaded = false;
    std::atomic<bool> done{false};
    ~Instrument();
  };
  static void Load(Instrument& instrument, const std::string& soundFont, int rate);
  void Render();
  bool Accepting() const { return open_.load(std::memory_order_acquire); }

  std::string soundFont_;
  AudioOutput* fixedOutput_;
  AudioOutput* output_ = nullptr;
  std::shared_ptr<Instrument> instrument_ = std::make_shared<Instrument>();
  fluid_settings_t* settings_ = nullptr;  // the instrument's, once Ready
  fluid_synth_t* synth_ = nullptr;
  std::thread loader_;
  bool loaded_ = false;
  bool joined_ = false;
  std::atomic<bool> open_{false};
  std::atomic<bool> rendering_{false};
  std::thread renderer_;
  AudioRing ring_{4096};
};

}  // namespace tv
