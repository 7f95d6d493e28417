// A Standard MIDI File of format 1 built track by track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

class MidiTrack {
 public:
  // Events are placed at absolute ticks and sorted when the file is made.
  void Tempo(uint32_t tick, uint32_t microsecondsPerQuarter);
  void Name(uint32_t tick, const std::string& name);
  void Program(uint32_t tick, int channel, int program);
  void Controller(uint32_t tick, int channel, int controller, int value);
  void Note(uint32_t tick, uint32_t length, int channel, int note, int velocity);
  void Exclusive(uint32_t tick, const std::vector<uint8_t>& bodyWithoutF0);

  std::vector<uint8_t> Chunk() const;

 private:
  struct Event {
    uint32_t tick;
    int order;  // note-offs before note-ons at the same tick
    std::vector<uint8_t> bytes;
  };
  std::vector<Event> events_;
};

std::vector<uint8_t> MidiFile(const std::vector<MidiTrack>& tracks, uint16_t ticksPerQuarter);

}  // namespace demo
