// demo_sounds: writes the sounds and music of the demo game into a game
// folder: effects as WAVE (PCM and IMA ADPCM), the background music as a
// Standard MIDI File, and a CD-style track in cd/ (track 1 is the data track).
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/demo_sounds/midi_writer.h"
#include "tools/demo_sounds/synth.h"

namespace {

namespace fs = std::filesystem;
using demo::Samples;

bool WriteSound(const fs::path& file, const Samples& samples, int rate, int format) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  if (f == nullptr) return false;
  bool ok = sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size())) ==
            static_cast<sf_count_t>(samples.size());
  return sf_close(f) == 0 && ok;
}

bool WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// Am F C G, a bar each: the chords both pieces of music are built on.
constexpr int kChords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};

std::vector<uint8_t> Music() {
  constexpr uint32_t q = 480;  // ticks per quarter note
  demo::MidiTrack conductor, lead, bass, pad, drums;
  conductor.Name(0, "Star Catch");
  conductor.Exclusive(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7});  // General MIDI on
  conductor.Tempo(0, 500000);                              // 120 beats a minute
  lead.Program(0, 0, 80);   // square lead
  bass.Program(0, 1, 33);   // finger bass
  pad.Program(0, 2, 89);    // warm pad
  pad.Controller(0, 2, 7, 70);
  constexpr int kPattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
  for (int bar = 0; bar < 8; ++bar) {
    const int* chord = kChords[bar % 4];
    uint32_t start = bar * 4 * q;
    for (int step = 0; step < 8; ++step)
      lead.Note(start + step * q / 2, q / 2 - 20, 0, chord[kPattern[step]] + 12, step % 2 == 0 ? 96 : 72);
    bass.Note(start, q * 2 - 10, 1, chord[0] - 12, 100);
    bass.Note(start + 2 * q, q * 2 - 10, 1, chord[0] - 12 + (bar % 2 == 0 ? 7 : 0), 90);
    for (int note : {chord[0], chord[1], chord[2]}) pad.Note(start, 4 * q - 10, 2, note, 60);
    for (int beat = 0; beat < 4; ++beat) {
      drums.Note(start + beat * q, q / 4, 9, beat % 2 == 0 ? 36 : 38, 100);  // kick and snare
      drums.Note(start + beat * q + q / 2, q / 4, 9, 42, 70);                 // hi-hat
    }
  }
  return demo::MidiFile({conductor, lead, bass, pad, drums}, q);
}

// The same progression as a rendered track, for games that play music from CD.
Samples CdTrack(int rate) {
  Samples out;
  const double beat = 0.5;
  for (int bar = 0; bar < 8; ++bar) {
    const int* chord = kChords[bar % 4];
    size_t start = static_cast<size_t>(bar * 4 * beat * rate);
    for (int step = 0; step < 8; ++step) {
      double hz = 440.0 * std::pow(2.0, (chord[step % 3] + 12 - 69) / 12.0);
      demo::MixInto(out, demo::Tone(rate, beat / 2, hz, hz, 6, true), start + size_t(step * beat / 2 * rate), 0.3f);
    }
    double root = 440.0 * std::pow(2.0, (chord[0] - 24 - 69) / 12.0);
    demo::MixInto(out, demo::Tone(rate, 4 * beat, root, root, 0.8), start, 0.5f);
  }
  demo::Normalise(out, 0.7f);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_sounds FOLDER\n");
    return 2;
  }
  fs::path folder = argv[1];
  std::error_code ec;
  fs::create_directories(folder / "cd", ec);

  Samples chime = demo::Tone(22050, 0.25, 880, 1320, 8);
  demo::MixInto(chime, demo::Tone(22050, 0.2, 1320, 1760, 10), 2205, 0.6f);
  demo::Normalise(chime, 0.8f);
  Samples shot = demo::Tone(22050, 0.15, 1600, 300, 12, true);
  demo::Normalise(shot, 0.6f);
  Samples boom = demo::Noise(11025, 0.6, 5, 7);
  demo::Normalise(boom, 0.9f);

  bool ok = WriteSound(folder / "catch.wav", chime, 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_16) &&
            WriteSound(folder / "shot.wav", shot, 22050, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM) &&
            WriteSound(folder / "boom.wav", boom, 11025, SF_FORMAT_WAV | SF_FORMAT_PCM_U8) &&
            WriteBytes(folder / "music.mid", Music()) &&
            WriteSound(folder / "cd" / "track02.flac", CdTrack(44100), 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  if (!ok) {
    std::fprintf(stderr, "demo_sounds: cannot write into %s\n", folder.string().c_str());
    return 1;
  }
  return 0;
}
