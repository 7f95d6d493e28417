/*
 * Plays decoded sounds by walking a 32.32 fixed-point cursor over each one's float samples and
 * adding them, scaled by gain, to a stereo mix. A buffer is made, filled through Lock and Unlock,
 * then played; its playback fields are shared with MixInto under the mixer's one lock. A pass
 * mixes the voices straight into the output or, with a format code set, mixes them at the coded
 * rate, rounds the sum to the coded precision and resamples it. Cursor steps depend on the mix
 * rate, so changing it recomputes them.
 */
#include "sound/wave_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace tv {

using resample::Cursor;
using resample::kGuard;
using resample::kOne;
using resample::kTaps;

namespace {

constexpr int kBefore = kTaps / 2 - 1;  // frames the kernel reads before a position
constexpr int kAfter = kTaps / 2;       // and after it

// Hundredths of a decibel to a factor: -600 gives 10^-0.3, about 0.5. The lowest volume is true
// silence, not 0.00001.
float GainOf(int32_t volume) { return volume <= -10000 ? 0.0f : static_cast<float>(std::pow(10.0, volume / 2000.0)); }

uint32_t FrameBytes(const WaveFormatEx& f) { return f.blockAlign; }

}  // namespace

bool IsPlayableFormat(const WaveFormatEx& f) {
  if (f.formatTag != kWaveFormatPcm || f.channels < 1 || f.channels > 8) return false;
  if (f.bitsPerSample < 1 || f.bitsPerSample > 32) return false;
  // Samples take whole bytes: 12-bit stereo must have blockAlign 4. DecodePcm can thus count on
  // widths of 1 to 4.
  if (f.blockAlign != f.channels * ((f.bitsPerSample + 7) / 8)) return false;
  return f.samplesPerSec >= kFrequencyMin && f.samplesPerSec <= kFrequencyMax;
}

// Goes by the byte width alone, so 12-bit samples are read as 16-bit ones. `bytes` must hold
// block.frames whole frames.
void DecodePcm(const WaveFormatEx& f, const uint8_t* bytes, SampleBlock& block) {
  const int width = f.blockAlign / f.channels;
  const int used = std::min<int>(f.channels, 2);
  float* out = block.Samples();
  for (uint32_t i = 0; i < block.frames; ++i) {
    const uint8_t* frame = bytes + static_cast<size_t>(i) * f.blockAlign;
    for (int c = 0; c < used; ++c) {
      const uint8_t* s = frame + c * width;
      float v;
      switch (width) {
        case 1: v = (static_cast<int>(s[0]) - 128) * (1.0f / 128); break;
        case 2: v = static_cast<int16_t>(s[0] | s[1] << 8) * (1.0f / 32768); break;
        // The three bytes go to the top of 32 bits so the sample's sign becomes the integer's.
        case 3: v = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(s[0] << 8 | s[1] << 16 | s[2] << 24)) / 2147483648.0); break;
        default: v = static_cast<float>(static_cast<int32_t>(s[0] | s[1] << 8 | s[2] << 16 | static_cast<uint32_t>(s[3]) << 24) / 2147483648.0); break;
      }
      out[static_cast<size_t>(i) * used + c] = v;
    }
  }
}

// ---- WaveBuffer: main-thread operations, each a short hold of the lock.

WaveBuffer::WaveBuffer(WaveMixer& mixer, std::shared_ptr<SampleBlock> block)
    : mixer_(mixer), block_(std::move(block)) {
  frequency_ = block_->format.samplesPerSec;
  cursor_.step = mixer_.StepFor(frequency_);
}

int32_t WaveBuffer::Play(bool loop) {
  std::lock_guard hold(mixer_.lock_);
  if (lost_) return kDsErrBufferLost;
  looping_ = loop;
  cursor_.step = mixer_.StepFor(frequency_);
  // A stopped buffer starts at the volume last set; one already playing keeps its gain and glides
  // in MixVoice, so a repeated Play makes no jump. The position is left as it was.
  if (!playing_) cursor_.gain = targetGain_;
  cursor_.gainStep = 0;
  playing_ = true;
  return kDsOk;
}

int32_t WaveBuffer::Stop() {
  std::lock_guard hold(mixer_.lock_);
  playing_ = false;
  return kDsOk;
}

int32_t WaveBuffer::SetCurrentPosition(uint32_t bytes) {
  std::lock_guard hold(mixer_.lock_);
  if (bytes >= block_->bytes) return kDsErrInvalidParam;
  // Rounds down to a whole frame: with 4-byte frames, byte 10 becomes frame 2. The whole frame
  // sits in the upper 32 bits.
  cursor_.pos = static_cast<uint64_t>(bytes / FrameBytes(block_->format)) << 32;
  return kDsOk;
}

int32_t WaveBuffer::GetCurrentPosition(uint32_t* bytes) const {
  std::lock_guard hold(mixer_.lock_);
  // Between passes the cursor may stand past the end, so the result is held below the size, where
  // SetCurrentPosition takes it.
  uint64_t frame = std::min<uint64_t>(cursor_.pos >> 32, block_->frames);
  *bytes = static_cast<uint32_t>(std::min<uint64_t>(frame * FrameBytes(block_->format), block_->bytes - 1));
  return kDsOk;
}

uint32_t WaveBuffer::GetStatus() const {
  std::lock_guard hold(mixer_.lock_);
  return (playing_ ? kBufferPlaying : 0) | (lost_ ? kBufferLost : 0);
}

int32_t WaveBuffer::SetVolume(int32_t volume) {
  if (volume < -10000 || volume > 0) return kDsErrInvalidParam;
  std::lock_guard hold(mixer_.lock_);
  volume_ = volume;
  targetGain_ = GainOf(volume);
  if (!playing_) cursor_.gain = targetGain_;
  return kDsOk;
}

int32_t WaveBuffer::GetVolume(int32_t* volume) const {
  std::lock_guard hold(mixer_.lock_);
  *volume = volume_;
  return kDsOk;
}

int32_t WaveBuffer::SetFrequency(uint32_t hz) {
  if (hz == 0) hz = block_->format.samplesPerSec;
  if (hz < kFrequencyMin || hz > kFrequencyMax) return kDsErrInvalidParam;
  std::lock_guard hold(mixer_.lock_);
  frequency_ = hz;
  cursor_.step = mixer_.StepFor(hz);
  return kDsOk;
}

int32_t WaveBuffer::GetFrequency(uint32_t* hz) const {
  std::lock_guard hold(mixer_.lock_);
  *hz = frequency_;
  return kDsOk;
}

int32_t WaveBuffer::Lock(uint8_t** data, uint32_t* size) {
  {
    std::lock_guard hold(mixer_.lock_);
    if (lost_) return kDsErrBufferLost;
  }
  try {
    // Hands out zeroed scratch bytes, not the present samples, so the caller has to write the
    // whole buffer. The allocation runs unlocked and does not hold up the audio thread.
    locked_.assign(block_->bytes, 0);
  } catch (const std::bad_alloc&) {
    return kDsErrGeneric;
  }
  *data = locked_.data();
  *size = block_->bytes;
  return kDsOk;
}

int32_t WaveBuffer::Unlock() {
  if (locked_.empty()) return kDsErrInvalidParam;
  // The samples are written while the buffer is not playing: only a buffer
  // that has just been made is filled.
  DecodePcm(block_->format, locked_.data(), *block_);
  std::vector<uint8_t>().swap(locked_);
  return kDsOk;
}

int32_t WaveBuffer::Restore() {
  std::lock_guard hold(mixer_.lock_);
  lost_ = false;
  return kDsOk;
}

// ---- WaveMixer

WaveMixer::WaveMixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 48000), mixRate_(outputRate_) {}

WaveMixer::~WaveMixer() {
  for (WaveBuffer* b : buffers_) delete b;
}

// Source frames per mixed frame in 32.32: 22050 at 44100 gives 2^31, half a frame.
uint64_t WaveMixer::StepFor(uint32_t frequency) const {
  return (static_cast<uint64_t>(frequency) << 32) / static_cast<uint64_t>(mixRate_);
}

WaveBuffer* WaveMixer::CreateBuffer(const WaveFormatEx& format, uint32_t bytes) {
  if (!IsPlayableFormat(format) || bytes < kBufferSizeMin || bytes > kBufferSizeMax) return nullptr;
  WaveFormatEx f = format;
  f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
  f.extraSize = 0;
  auto block = std::make_shared<SampleBlock>();
  block->format = f;
  block->bytes = bytes;
  // Bytes short of a whole frame are left out, and frames can be 0: 4 bytes at blockAlign 8.
  // MixVoice allows for it.
  block->frames = bytes / f.blockAlign;
  block->channels = std::min<int>(f.channels, 2);
  const size_t floats = (static_cast<size_t>(block->frames) + 2 * kGuard) * block->channels + 8;
  block->storage.reset(new (std::nothrow) float[floats]());
  if (block->storage == nullptr) return nullptr;
  auto* buffer = new (std::nothrow) WaveBuffer(*this, std::move(block));
  if (buffer == nullptr) return nullptr;
  std::lock_guard hold(lock_);
  buffers_.push_back(buffer);
  return buffer;
}

WaveBuffer* WaveMixer::Duplicate(const WaveBuffer& original) {
  auto* buffer = new (std::nothrow) WaveBuffer(*this, original.block_);
  if (buffer == nullptr) return nullptr;
  std::lock_guard hold(lock_);
  // A buffer outside buffers_ misses the update in SetFormatCode, so the step is set under the
  // same lock that lists it.
  buffer->frequency_ = original.block_->format.samplesPerSec;
  buffer->cursor_.step = StepFor(buffer->frequency_);
  buffers_.push_back(buffer);
  return buffer;
}

void WaveMixer::ReleaseBuffer(WaveBuffer* buffer) {
  if (buffer == nullptr) return;
  {
    // Once off the list, the buffer is out of the audio thread's reach, so the delete can run
    // unlocked.
    std::lock_guard hold(lock_);
    std::erase(buffers_, buffer);
  }
  delete buffer;  // the last owner of a block frees it here, never on the audio thread
}

bool WaveMixer::SetFormatCode(int32_t code) {
  if (code < 0 || code > 15) return false;
  std::vector<float> frames;
  int rate = outputRate_;
  if (code != 7) {
    // Code 10 (binary 1010) is mono, 16-bit, rate 11025 x 3 = 33075.
    rate = 11025 * (((code >> 2) & 3) + 1);
    // One block's input, here 1024 x 22050 / 48000 + 1 = 471 frames, plus kernel reach and
    // history. Allocated before locking; the old storage, swapped into `frames`, is freed after
    // unlocking.
    const size_t perBlock = static_cast<size_t>(kMaxBlock) * rate / outputRate_ + 1;
    frames.assign((perBlock + 4 * kTaps) * 2, 0.0f);
  }
  std::lock_guard hold(lock_);
  coded_ = code != 7;
  codedStereo_ = (code & 1) != 0;
  coded16_ = (code & 2) != 0;
  mixRate_ = rate;
  codedFrames_.swap(frames);
  codedFill_ = kBefore + 1;  // silent history before the first frame
  codedCursor_ = Cursor{};
  codedCursor_.pos = static_cast<uint64_t>(kBefore + 1) << 32;
  codedCursor_.step = (static_cast<uint64_t>(mixRate_) << 32) / static_cast<uint64_t>(outputRate_);
  for (WaveBuffer* b : buffers_) b->cursor_.step = StepFor(b->frequency_);
  return true;
}

void WaveMixer::LoseAllBuffers() {
  std::lock_guard hold(lock_);
  for (WaveBuffer* b : buffers_) {
    b->lost_ = true;
    b->playing_ = false;
  }
}

void WaveMixer::MixInto(float* out, size_t frames) {
  std::lock_guard hold(lock_);
  // Split into blocks because codedFrames_ is sized for no more than kMaxBlock outputs per pass.
  while (frames > 0) {
    const int n = static_cast<int>(std::min<size_t>(frames, kMaxBlock));
    if (coded_)
      MixCoded(out, n);
    else
      MixVoices(out, n);
    out += 2 * n;
    frames -= static_cast<size_t>(n);
  }
}

void WaveMixer::MixVoices(float* out, int frames) {
  for (WaveBuffer* b : buffers_)
    if (b->playing_) MixVoice(*b, out, frames);
}

void WaveMixer::MixVoice(WaveBuffer& b, float* out, int frames) {
  const SampleBlock& block = *b.block_;
  const float* samples = block.Samples();
  const int ch = block.channels;
  const uint64_t end = static_cast<uint64_t>(block.frames) << 32;
  Cursor& c = b.cursor_;
  // Spreads a volume change over the pass: 1.0 to 0.5 across 1000 frames is -0.0005 a frame.
  // `frames` must not be 0.
  c.gainStep = (b.targetGain_ - c.gain) / static_cast<float>(frames);
  const resample::Band& band = resample::BandFor(c.step);
  int n = 0;
  while (n < frames) {
    if (c.pos >= end) {
      // An ended sound rewinds, so the next Play starts at the top. The test for no frames also
      // keeps the modulo below from dividing by zero.
      if (!b.looping_ || block.frames == 0) {
        b.playing_ = false;
        c.pos = 0;
        break;
      }
      // Modulo keeps the overshoot, so loops do not drift even when a step outruns the sound.
      c.pos %= end;
    }
    const uint64_t i = c.pos >> 32;
    const int left = frames - n;
    if (c.step == kOne && static_cast<uint32_t>(c.pos) == 0) {
      // At the mix rate: sample for sample.
      const int run = static_cast<int>(std::min<uint64_t>(left, block.frames - i));
      const float* s = samples + i * ch;
      float* o = out + 2 * n;
      float g = c.gain;
      for (int k = 0; k < run; ++k) {
        const float l = s[k * ch], r = s[k * ch + ch - 1];
        o[2 * k] += l * g;
        o[2 * k + 1] += r * g;
        g += c.gainStep;
      }
      c.gain = g;
      c.pos += static_cast<uint64_t>(run) << 32;
      n += run;
      continue;
    }
    // Outputs whose whole kernel lies inside the samples (or, for a sound
    // that does not loop, inside the zero guards around them).
    uint64_t limit = end;  // positions below this need no wrapping
    bool inside = true;
    if (b.looping_) {
      inside = i >= static_cast<uint64_t>(kBefore) && i + kAfter < block.frames;
      // With 4 frames read after a position and 100 in the sound, positions below 96 need no
      // wrapping.
      limit = block.frames > static_cast<uint32_t>(kAfter) ? static_cast<uint64_t>(block.frames - kAfter) << 32 : 0;
    }
    if (inside) {
      // Rounded up: 10 frames of room at step 1.5 give 7 outputs, the last at 9.0.
      const uint64_t room = limit > c.pos ? (limit - c.pos + c.step - 1) / c.step : 1;
      const int run = static_cast<int>(std::min<uint64_t>(left, std::max<uint64_t>(room, 1)));
      resample::MixRun(samples, ch, c, band, out + 2 * n, run);
      n += run;
      continue;
    }
    // Near the loop point: gather the kernel's frames across it.
    float window[2 * kTaps];
    for (int k = 0; k < kTaps; ++k) {
      // Frames before the start come from the end: -2 in a 100-frame sound becomes 98. The modulo
      // also repeats sounds shorter than the kernel.
      int64_t f = (static_cast<int64_t>(i) - kBefore + k) % static_cast<int64_t>(block.frames);
      if (f < 0) f += block.frames;
      for (int cc = 0; cc < ch; ++cc) window[k * ch + cc] = samples[f * ch + cc];
    }
    resample::MixWindow(window, ch, static_cast<uint32_t>(c.pos), c.gain, band, out + 2 * n);
    c.pos += c.step;
    c.gain += c.gainStep;
    ++n;
  }
  // Lands exactly on the target, clearing rounding error and ramps cut short by the sound's end.
  c.gain = b.targetGain_;
  c.gainStep = 0;
}

void WaveMixer::MixCoded(float* out, int frames) {
  Cursor& c = codedCursor_;
  const uint64_t last = c.pos + static_cast<uint64_t>(frames - 1) * c.step;
  // From position 4 at step 0.5, 1024 outputs end at 515.5, so with kAfter 4 `need` is 520. Only
  // frames not left over from the last pass are mixed.
  const size_t need = static_cast<size_t>(last >> 32) + kAfter + 1;
  if (need > codedFill_) {
    float* fresh = codedFrames_.data() + 2 * codedFill_;
    const int count = static_cast<int>(need - codedFill_);
    // MixVoices adds, so zeros must come first.
    std::fill(fresh, fresh + 2 * count, 0.0f);
    for (int done = 0; done < count;) {
      const int n = std::min(count - done, kMaxBlock);
      MixVoices(fresh + 2 * done, n);
      done += n;
    }
    // In 8 bits 0.3 becomes 38 / 128, about 0.297; sums past full scale are clipped.
    const float scale = coded16_ ? 32768.0f : 128.0f;
    const float lo = -scale, hi = scale - 1;
    for (int k = 0; k < count; ++k) {
      float l = fresh[2 * k], r = fresh[2 * k + 1];
      if (!codedStereo_) l = r = 0.5f * (l + r);
      fresh[2 * k] = std::clamp(std::nearbyint(l * scale), lo, hi) / scale;
      fresh[2 * k + 1] = std::clamp(std::nearbyint(r * scale), lo, hi) / scale;
    }
    codedFill_ = need;
  }
  resample::MixRun(codedFrames_.data(), 2, c, resample::BandFor(c.step), out, frames);
  // Keep only the history the kernel still needs.
  const size_t keepFrom = static_cast<size_t>(c.pos >> 32) - kBefore;
  if (keepFrom > 0) {
    std::memmove(codedFrames_.data(), codedFrames_.data() + 2 * keepFrom, (codedFill_ - keepFrom) * 2 * sizeof(float));
    codedFill_ -= keepFrom;
    // The cursor's whole part is kBefore again; its fraction is kept, so resampling goes on evenly
    // across passes.
    c.pos -= static_cast<uint64_t>(keepFrom) << 32;
  }
}

}  // namespace tv
