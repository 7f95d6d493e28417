// The MIDI player and the CD player of the run, placed in script memory and
// joined to the frame: the CD among the devices, both among what pauses.
#pragma once

#include <string>

#include "frame/frame_devices.h"
#include "frame/window_system.h"

namespace tv {

class MusicParts {
 public:
  // `midiPort` and `soundFont` are the player's settings (empty: none).
  MusicParts(WindowSystem& windows, const std::string& midiPort, const std::string& soundFont);
  ~MusicParts();
  MusicParts(const MusicParts&) = delete;
  MusicParts& operator=(const MusicParts&) = delete;

  void AddTo(FrameParts& parts);
};

}  // namespace tv
