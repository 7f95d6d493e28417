// The per-voice resampler: a 16-tap Kaiser-windowed sinc in 256 phases, with
// its cutoff lowered in half-octave bands as a voice plays faster than the
// output, so that what cannot be represented is filtered rather than folded
// back. A voice at exactly the output's rate is copied sample for sample.
#pragma once

#include <cstdint>

namespace tv::resample {

constexpr int kTaps = 16;
constexpr int kPhaseBits = 8;
constexpr int kPhases = 1 << kPhaseBits;
// Zero frames kept before and after every block of samples, so that the
// kernel may read past either end.
constexpr int kGuard = kTaps;
constexpr uint64_t kOne = 1ull << 32;  // positions and steps are 32.32 frames

struct Band;

// Where a voice is and how it moves, in source frames.
struct Cursor {
  uint64_t pos = 0;
  uint64_t step = kOne;
  float gain = 1.0f;
  float gainStep = 0.0f;  // added after every output frame
};

// The band for a step (source frames per output frame).
const Band& BandFor(uint64_t step);

// Adds `frames` output frames of the source (`channels` 1 or 2, interleaved
// floats, frame 0 at `source`) to the stereo `out`, advancing the cursor.
// The caller makes sure every frame the kernel touches, from 7 frames before
// the first position to 8 after the last, is readable.
void MixRun(const float* source, int channels, Cursor& c, const Band& band, float* out, int frames);

// One output frame from a 16-frame window gathered by the caller (frame k of
// the window is source frame floor(pos) - 7 + k).
void MixWindow(const float* window, int channels, uint32_t fraction, float gain, const Band& band, float* out);

}  // namespace tv::resample
