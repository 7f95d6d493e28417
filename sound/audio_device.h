// The platform side of the one audio output: a device that can be opened,
// closed and, after the system took it away, opened again. Streams stay
// attached across a reopen.
#pragma once

#include "sound/audio_output.h"

namespace tv {

class AudioDevice : public AudioOutput {
 public:
  // True when the device plays (again); idempotent while it does.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The system reported the open device removed.
  virtual bool Removed() const = 0;
  // Frames per device period.
  virtual int PeriodFrames() const = 0;
};

}  // namespace tv
