// The MIDI player and the CD player of the run, placed in script memory and
// joined to the frame: the CD among the devices, both among what pauses.
#pragma once

#include "frame/frame_devices.h"
#include "frame/window_system.h"

namespace tv {

class MusicParts {
 public:
  explicit MusicParts(WindowSystem& windows);
  ~MusicParts();
  MusicParts(const MusicParts&) = delete;
  MusicParts& operator=(const MusicParts&) = delete;

  void AddTo(FrameParts& parts);
};

}  // namespace tv
