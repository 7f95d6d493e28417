// Track files made with libsndfile, and a short wait for threads to move.
#pragma once

#include <sndfile.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tv::test {

// A stereo file of `frames` frames holding `value` in both channels.
inline bool WriteTrackFile(const std::string& path, int rate, long frames, float value, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) return false;
  std::vector<float> data(static_cast<size_t>(frames) * 2, value);
  sf_writef_float(f, data.data(), frames);
  sf_close(f);
  return true;
}

inline void Nap(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace tv::test
