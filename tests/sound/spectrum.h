// How clean a tone is: the power of everything but the tone, relative to it.
#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace tv::test {

// In dB, over the first 16384 samples of `signal`, for a tone at `hz`.
inline double AliasLevel(const std::vector<float>& signal, double rate, double hz) {
  const size_t n = 16384;
  std::vector<std::complex<double>> x(n);
  for (size_t i = 0; i < n; ++i) {
    const double w = 0.35875 - 0.48829 * std::cos(2 * M_PI * i / n) + 0.14128 * std::cos(4 * M_PI * i / n) -
                     0.01168 * std::cos(6 * M_PI * i / n);  // Blackman-Harris
    x[i] = signal[i] * w;
  }
  for (size_t i = 1, j = 0; i < n; ++i) {  // in-place radix-2 FFT
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * M_PI / len);
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1;
      for (size_t k = 0; k < len / 2; ++k, wk *= w) {
        auto u = x[i + k], v = x[i + k + len / 2] * wk;
        x[i + k] = u + v;
        x[i + k + len / 2] = u - v;
      }
    }
  }
  const auto peak = static_cast<long>(std::lround(hz / rate * n));
  double tone = 0, rest = 0;
  for (long k = 1; k < static_cast<long>(n / 2); ++k) {
    const double p = std::norm(x[static_cast<size_t>(k)]);
    (std::abs(k - peak) <= 6 ? tone : rest) += p;
  }
  return 10 * std::log10(rest / tone);
}

}  // namespace tv::test
