/*
 * Computes sounds sample by sample as a wave times its envelopes, then offers adding and scaling
 * on the results. Sums may pass 1.0 in between, so a mix is normalised last.
 */
#include "tools/demo_sounds/synth.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

namespace demo {

Samples Tone(int rate, double seconds, double hz, double toHz, double decay, bool square) {
  const size_t n = static_cast<size_t>(seconds * rate);
  Samples out(n);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / rate;
    double f = hz + (toHz - hz) * (t / seconds);
    // The phase is summed up step by step, so a sliding pitch bends the wave without a jump.
    phase += 2 * M_PI * f / rate;
    double v = std::sin(phase);
    if (square) v += std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5;
    double attack = std::min(1.0, t / 0.005);
    double release = std::min(1.0, (seconds - t) / 0.01);  // no click at the end
    out[i] = static_cast<float>(v * attack * release * std::exp(-decay * t));
  }
  return out;
}

Samples Noise(int rate, double seconds, double decay, unsigned seed) {
  const size_t n = static_cast<size_t>(seconds * rate);
  Samples out(n);
  unsigned state = seed;
  float low = 0;
  for (size_t i = 0; i < n; ++i) {
    // The unsigned product wraps round, and the same seed gives the same noise.
    state = state * 1664525u + 1013904223u;
    float white = float(int32_t(state)) / 2147483648.0f;
    low += 0.08f * (white - low);  // a rumble rather than a hiss
    double t = double(i) / rate;
    out[i] = static_cast<float>(low * std::exp(-decay * t) * std::min(1.0, (seconds - t) / 0.01));
  }
  return out;
}

// Grows the target with silence where needed, so sounds may start beyond its end.
void MixInto(Samples& into, const Samples& s, size_t at, float gain) {
  if (into.size() < at + s.size()) into.resize(at + s.size());
  for (size_t i = 0; i < s.size(); ++i) into[at + i] += gain * s[i];
}

void Normalise(Samples& s, float peak) {
  float top = 0;
  for (float v : s) top = std::max(top, std::fabs(v));
  // Silence has no peak to divide by and stays as it is.
  if (top > 0)
    for (float& v : s) v *= peak / top;
}

}  // namespace demo
