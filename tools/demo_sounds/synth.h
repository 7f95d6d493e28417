// The few sounds the demo's effects and music are made of: mono float
// samples at one rate, mixed by adding.
#pragma once

#include <cstddef>
#include <vector>

namespace demo {

using Samples = std::vector<float>;

// A tone of `hz` sliding to `toHz` over `seconds`, with a short attack and
// an exponential decay; square adds odd harmonics for a brighter timbre.
Samples Tone(int rate, double seconds, double hz, double toHz, double decay, bool square = false);
// Filtered noise that dies away: an explosion.
Samples Noise(int rate, double seconds, double decay, unsigned seed);
// Adds `s` into `into` from sample `at` on, scaled by `gain`.
void MixInto(Samples& into, const Samples& s, size_t at, float gain);
// Scales so that the loudest sample is at `peak`.
void Normalise(Samples& s, float peak);

}  // namespace demo
