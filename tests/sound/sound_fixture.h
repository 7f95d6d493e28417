// A sound device over the offline output, and a folder to load files from.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "sound/direct_sound.h"
#include "sound/offline_audio_output.h"
#include "sound/sound.h"
#include "tests/graphics/error_log_capture.h"
#include "tests/sound/wave_builder.h"
#include "tests/support/current_folder.h"

namespace tv::test {

// The members are built in declaration order and destroyed in reverse. The folder is current
// before the sound objects exist, and the output outlives the device that was given a reference to
// it.
class SoundTest : public ::testing::Test {
 protected:
  SoundTest() : output(48000), device(output) {}
  void SetUp() override {
    ASSERT_EQ(device.Initialize(0), 0);
    // Messages logged while the device starts are dropped, so a test sees only those it causes.
    tv::testing::ClearLoggedErrors();
  }
  void TearDown() override { device.Terminate(); }

  void WriteFile(const std::string& name, const Bytes& bytes) {
    std::ofstream(folder.Path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  int32_t Load(CSound& s, const Bytes& image, const std::string& name = "t.wav") {
    return s.LoadWaveImage(name, image.data(), static_cast<uint32_t>(image.size()));
  }
  // Left channel of the next `frames` output frames.
  std::vector<float> Left(size_t frames) {
    // Render gives interleaved stereo, so frame i has its left sample at 2 * i.
    std::vector<float> all = output.Render(frames), left(frames);
    for (size_t i = 0; i < frames; ++i) left[i] = all[2 * i];
    return left;
  }
  // Length up to the last nonzero sample: {0, 0.5, 0, 0} gives 2, silence 0. Zero crossings inside
  // a tone don't shorten it.
  static size_t Sounding(const std::vector<float>& s) {
    size_t last = 0;
    for (size_t i = 0; i < s.size(); ++i)
      if (s[i] != 0.0f) last = i + 1;
    return last;
  }

  CurrentFolder folder;
  OfflineAudioOutput output;
  CDirectSound device;
};

}  // namespace tv::test
