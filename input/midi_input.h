// The MIDI keyboard: a live table of note velocities and pedal values that
// an input thread writes, copied into a snapshot at each KeyInput. Bytes
// 0..127 are notes (0 released), 253 the soft pedal, 254 the sostenuto
// pedal, 255 the damper pedal; all channels and inputs share the table.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "frame/frame_devices.h"
#include "input/key_base.h"

namespace tv {

// Where MIDI input comes from: every input it can open, each short message
// (status, first and second data byte) played to the sink on its own thread.
class MidiInputSource {
 public:
  using Sink = std::function<void(uint8_t status, uint8_t data1, uint8_t data2)>;
  virtual ~MidiInputSource() = default;
  // Number of inputs opened; 0 when there are none, which is no failure.
  virtual int Open(Sink sink) = 0;
  // No call to the sink follows once this returns.
  virtual void Close() = 0;
};

class CMIDIInput : public CKeyBase, public FrameDevice {
 public:
  static constexpr int kSoftPedal = 253, kSostenutoPedal = 254, kDamperPedal = 255;

  explicit CMIDIInput(std::unique_ptr<MidiInputSource> source) : source_(std::move(source)) {}
  ~CMIDIInput() override;
  CMIDIInput(const CMIDIInput&) = delete;
  CMIDIInput& operator=(const CMIDIInput&) = delete;

  // Always 0: without inputs the keyboard is valid and reads released.
  int Initialize(WindowHandle window) override;
  void Terminate() override;
  // 0; 1 before Initialize.
  int Update() override;

  // The input callback; any thread.
  void OnShortMessage(uint8_t status, uint8_t data1, uint8_t data2);

  bool Valid() const { return valid_; }
  int DeviceCount() const { return devices_; }

 private:
  std::unique_ptr<MidiInputSource> source_;
  bool valid_ = false;
  bool open_ = false;
  int devices_ = 0;
  std::atomic<uint8_t> live_[256] = {};
  // Velocity of each note-on since the last snapshot, so none is lost.
  std::atomic<uint8_t> struck_[128] = {};
  std::atomic<bool> anyStruck_{false};
};

}  // namespace tv
