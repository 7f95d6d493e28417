/*
 * Mixes source samples into stereo output by weighting 16 frames around each position with a
 * precomputed row of filter taps. A caller takes a table from BandFor for its step, then passes it
 * to MixRun for a stretch of frames or to MixWindow for one gathered window. The tables are built
 * at the first BandFor call and only read afterwards; position and gain carry over between runs in
 * the caller's Cursor.
 */
#include "sound/resampler.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TV_RESAMPLE_AVX2 1
#endif

namespace tv::resample {

// The aligned loads in MixRunAvx2 depend on this alignment: rows are 64 and 128 bytes long, so
// each one starts on a 32-byte boundary. Changing kTaps can break that.
struct alignas(32) Band {
  float mono[kPhases + 1][kTaps];
  float stereo[kPhases + 1][2 * kTaps];  // each tap twice, for interleaved frames
};

namespace {

constexpr int kBands = 6;  // steps up to 2^((kBands - 1) / 2) get their own cutoff
constexpr double kBeta = 7.0;
constexpr double kCutoff = 0.45;  // of the source rate, at a step of 1 or below

// Power series for the Kaiser window. For x up to kBeta = 7 the terms shrink from k = 4 on, so 29
// of them are ample.
double BesselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 30; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

void BuildBand(Band& b, double cutoff) {
  const double half = kTaps / 2.0;
  // Row kPhases, a fraction of 1, is built too because PhaseOf can round up to it.
  for (int p = 0; p <= kPhases; ++p) {
    const double frac = static_cast<double>(p) / kPhases;
    double taps[kTaps], sum = 0;
    for (int k = 0; k < kTaps; ++k) {
      // Tap 7 sits on the position's own frame: x runs from -7 to 8 at fraction 0, and from -8 to
      // 7 at fraction 1.
      const double x = (k - (kTaps / 2 - 1)) - frac;  // distance from the position
      const double arg = 2 * cutoff * x;
      const double sinc = x == 0 ? 1.0 : std::sin(M_PI * arg) / (M_PI * arg);
      const double r = x / half;
      const double w = std::fabs(r) >= 1 ? 0.0 : BesselI0(kBeta * std::sqrt(1 - r * r)) / BesselI0(kBeta);
      taps[k] = sinc * w;
      sum += taps[k];
    }
    for (int k = 0; k < kTaps; ++k) {
      // Dividing by the sum makes each row add up to 1, so a steady signal keeps its level at
      // every phase.
      const float t = static_cast<float>(taps[k] / sum);
      b.mono[p][k] = t;
      b.stereo[p][2 * k] = b.stereo[p][2 * k + 1] = t;
    }
  }
}

struct Bands {
  Band band[kBands];
  Bands() {
    // The divisor 2.0 matters: i / 2 in integers would give neighbouring bands the same cutoff.
    // Band 1 gets about 0.318, band 2 gets 0.225.
    for (int i = 0; i < kBands; ++i) BuildBand(band[i], kCutoff / std::pow(2.0, i / 2.0));
  }
};

const Bands& AllBands() {
  static const Bands* bands = new Bands;  // built once, never freed: the audio thread may use it at exit
  return *bands;
}

// The nearest of the kPhases + 1 rows (the last one is the next frame's first).
inline uint32_t PhaseOf(uint64_t pos) {
  // The sum needs 64 bits: fraction 0xFFFFFFFF plus 2^23 is 0x1007FFFFF, which shifts down to row
  // 256, where 32 bits would wrap to row 0.
  return static_cast<uint32_t>((static_cast<uint64_t>(static_cast<uint32_t>(pos)) + (1u << (31 - kPhaseBits))) >>
                               (32 - kPhaseBits));
}

void MixRunScalar(const float* source, int channels, Cursor& c, const Band& band, float* out, int frames) {
  for (int n = 0; n < frames; ++n) {
    const int64_t i = static_cast<int64_t>(c.pos >> 32);
    MixWindow(source + (i - (kTaps / 2 - 1)) * channels, channels, static_cast<uint32_t>(c.pos), c.gain, band,
              out + 2 * n);
    c.pos += c.step;
    c.gain += c.gainStep;
  }
}

#ifdef TV_RESAMPLE_AVX2
__attribute__((target("avx2,fma"))) void MixRunAvx2(const float* source, int channels, Cursor& c,
                                                    const Band& band, float* out, int frames) {
  uint64_t pos = c.pos;
  float gain = c.gain;
  const float gainStep = c.gainStep;
  if (channels == 2) {
    for (int n = 0; n < frames; ++n) {
      const float* s = source + ((static_cast<int64_t>(pos >> 32)) - (kTaps / 2 - 1)) * 2;
      const float* k = band.stereo[PhaseOf(pos)];
      // Source frames may start at any address and need unaligned loads; the tap rows are aligned.
      __m256 a0 = _mm256_mul_ps(_mm256_loadu_ps(s), _mm256_load_ps(k));
      __m256 a1 = _mm256_mul_ps(_mm256_loadu_ps(s + 8), _mm256_load_ps(k + 8));
      a0 = _mm256_fmadd_ps(_mm256_loadu_ps(s + 16), _mm256_load_ps(k + 16), a0);
      a1 = _mm256_fmadd_ps(_mm256_loadu_ps(s + 24), _mm256_load_ps(k + 24), a1);
      a0 = _mm256_add_ps(a0, a1);
      __m128 h = _mm_add_ps(_mm256_castps256_ps128(a0), _mm256_extractf128_ps(a0, 1));
      // The lanes hold left, right, left, right; adding the upper pair to the lower leaves one
      // full sum per side.
      h = _mm_add_ps(h, _mm_movehl_ps(h, h));
      // Loads and stores just the 8 bytes of one output frame, so the last frame does not touch
      // memory past the buffer.
      __m128 o = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(out + 2 * n)));
      o = _mm_fmadd_ps(h, _mm_set1_ps(gain), o);
      _mm_store_sd(reinterpret_cast<double*>(out + 2 * n), _mm_castps_pd(o));
      pos += c.step;
      gain += gainStep;
    }
  } else {
    for (int n = 0; n < frames; ++n) {
      const float* s = source + (static_cast<int64_t>(pos >> 32)) - (kTaps / 2 - 1);
      const float* k = band.mono[PhaseOf(pos)];
      __m256 a = _mm256_mul_ps(_mm256_loadu_ps(s), _mm256_load_ps(k));
      a = _mm256_fmadd_ps(_mm256_loadu_ps(s + 8), _mm256_load_ps(k + 8), a);
      __m128 h = _mm_add_ps(_mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1));
      h = _mm_add_ps(h, _mm_movehl_ps(h, h));
      h = _mm_add_ss(h, _mm_shuffle_ps(h, h, 1));
      h = _mm_shuffle_ps(h, h, 0);
      __m128 o = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(out + 2 * n)));
      o = _mm_fmadd_ps(h, _mm_set1_ps(gain), o);
      _mm_store_sd(reinterpret_cast<double*>(out + 2 * n), _mm_castps_pd(o));
      pos += c.step;
      gain += gainStep;
    }
  }
  c.pos = pos;
  c.gain = gain;
}
#endif

using RunFunction = void (*)(const float*, int, Cursor&, const Band&, float*, int);

RunFunction ChooseRun() {
#ifdef TV_RESAMPLE_AVX2
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return MixRunAvx2;
#endif
  return MixRunScalar;
}

// Set during static initialization, so MixRun must not be called from another file's static
// initializers.
const RunFunction gRun = ChooseRun();

}  // namespace

const Band& BandFor(uint64_t step) {
  const Bands& all = AllBands();
  // Half-octave bands: step <= 2^(i/2).
  static const uint64_t kLimits[kBands] = {
      kOne, static_cast<uint64_t>(kOne * M_SQRT2), 2 * kOne, static_cast<uint64_t>(2 * kOne * M_SQRT2), 4 * kOne,
      static_cast<uint64_t>(4 * kOne * M_SQRT2)};
  // The first limit that fits wins: step 1.5 exceeds 1.414 and takes band 2. At each limit, step
  // times cutoff is 0.45 of the output rate, below the half that can be represented.
  for (int i = 0; i < kBands; ++i)
    if (step <= kLimits[i]) return all.band[i];
  return all.band[kBands - 1];
}

void MixWindow(const float* window, int channels, uint32_t fraction, float gain, const Band& band, float* out) {
  const uint32_t phase = PhaseOf(fraction);
  if (channels == 2) {
    const float* k = band.stereo[phase];
    float l = 0, r = 0;
    for (int t = 0; t < kTaps; ++t) {
      l += window[2 * t] * k[2 * t];
      r += window[2 * t + 1] * k[2 * t + 1];
    }
    out[0] += l * gain;
    out[1] += r * gain;
  } else {
    const float* k = band.mono[phase];
    float m = 0;
    for (int t = 0; t < kTaps; ++t) m += window[t] * k[t];
    out[0] += m * gain;
    out[1] += m * gain;
  }
}

void MixRun(const float* source, int channels, Cursor& c, const Band& band, float* out, int frames) {
  gRun(source, channels, c, band, out, frames);
}

}  // namespace tv::resample
