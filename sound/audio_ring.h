// A single-producer, single-consumer ring of interleaved stereo float frames.
// The producer is a rendering thread, the consumer the audio callback; neither
// blocks, allocates or locks once the ring exists.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tv {

class AudioRing {
 public:
  // Room for at least `frames` frames (rounded up to a power of two).
  explicit AudioRing(size_t frames) {
    size_t n = 1;
    while (n < frames) n <<= 1;
    mask_ = n - 1;
    data_.assign(n * 2, 0.0f);
  }

  size_t Capacity() const { return mask_ + 1; }

  // Producer side.
  size_t Writable() const {
    return Capacity() - (write_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire));
  }
  // Copies up to `frames` frames in; returns how many fit.
  size_t Write(const float* in, size_t frames) {
    uint64_t w = write_.load(std::memory_order_relaxed);
    frames = std::min(frames, Writable());
    for (size_t i = 0; i < frames; ++i) {
      size_t at = ((w + i) & mask_) * 2;
      data_[at] = in[2 * i];
      data_[at + 1] = in[2 * i + 1];
    }
    write_.store(w + frames, std::memory_order_release);
    return frames;
  }

  // Consumer side.
  size_t Readable() const {
    return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed);
  }
  // Adds up to `frames` frames, scaled by `gain`, to `out`; returns how many.
  size_t MixInto(float* out, size_t frames, float gain = 1.0f) {
    uint64_t r = read_.load(std::memory_order_relaxed);
    frames = std::min(frames, Readable());
    for (size_t i = 0; i < frames; ++i) {
      size_t at = ((r + i) & mask_) * 2;
      out[2 * i] += data_[at] * gain;
      out[2 * i + 1] += data_[at + 1] * gain;
    }
    read_.store(r + frames, std::memory_order_release);
    return frames;
  }
  // Throws away what waits (the consumer's way of flushing).
  void Discard() { read_.store(write_.load(std::memory_order_acquire), std::memory_order_release); }

 private:
  std::vector<float> data_;
  size_t mask_ = 0;
  alignas(64) std::atomic<uint64_t> write_{0};
  alignas(64) std::atomic<uint64_t> read_{0};
};

}  // namespace tv
