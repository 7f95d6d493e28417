// The one audio output that waves, MIDI and CD audio share. The output pulls
// every attached stream from its device callback and mixes them; tests read
// what it produced without a device.
#pragma once

#include <cstddef>

namespace tv {

// A source the output mixes. MixInto runs on the audio thread: it must not
// block, allocate, read files or wait for a lock held for long. A source that
// needs any of that (a synthesizer, a streamed track) renders on its own
// thread into a ring buffer that MixInto reads.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // Adds `frames` interleaved stereo float frames at the output's rate to
  // `out` (adds, does not replace; full scale is 1.0).
  virtual void MixInto(float* out, size_t frames) = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual int SampleRate() const = 0;
  // The stream is mixed from the next device period on.
  virtual void Attach(AudioStream* stream) = 0;
  // Returns once the audio thread no longer uses the stream.
  virtual void Detach(AudioStream* stream) = 0;
};

// The output the frame opened, or null while there is none (no device: every
// source stays silent). Set and cleared on the main thread.
AudioOutput* SharedAudioOutput();
void SetSharedAudioOutput(AudioOutput* output);

}  // namespace tv
