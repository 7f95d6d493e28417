/*
 * Turns MIDI messages from an input thread into key snapshots. OnShortMessage writes the atomic
 * live_ and struck_ tables, and Update copies live_ into the current table and merges in notes
 * struck since the last call.
 */
#include "input/midi_input.h"

namespace tv {

CMIDIInput::~CMIDIInput() { Terminate(); }

int CMIDIInput::Initialize(WindowHandle) {
  Terminate();
  // The tables are cleared while the source is closed, since the sink may write to them once Open
  // is called.
  for (auto& b : live_) b.store(0, std::memory_order_relaxed);
  for (auto& b : struck_) b.store(0, std::memory_order_relaxed);
  anyStruck_.store(false);
  current_ = 0;
  Clear();
  valid_ = false;
  devices_ = 0;
  if (source_) {
    devices_ = source_->Open([this](uint8_t s, uint8_t a, uint8_t b) { OnShortMessage(s, a, b); });
    open_ = true;
  }
  valid_ = true;
  return 0;
}

void CMIDIInput::Terminate() {
  if (open_) source_->Close();
  open_ = false;
  valid_ = false;
  devices_ = 0;
}

void CMIDIInput::OnShortMessage(uint8_t status, uint8_t data1, uint8_t data2) {
  // Data bytes have bit 7 clear; anything else is no message of this kind.
  if (data1 > 0x7F || data2 > 0x7F) return;
  // The low four bits are the channel and are dropped: 0x93 is handled as 0x90.
  switch (status & 0xF0) {
    case 0x80:
      live_[data1].store(0, std::memory_order_relaxed);
      break;
    case 0x90:
      live_[data1].store(data2, std::memory_order_relaxed);
      // A note-on with velocity 0 is a release, so it does not count as struck.
      if (data2 != 0) {
        struck_[data1].store(data2, std::memory_order_relaxed);
        anyStruck_.store(true, std::memory_order_release);
      }
      break;
    case 0xB0:
      if (data1 == 67) live_[kSoftPedal].store(data2, std::memory_order_relaxed);
      if (data1 == 66) live_[kSostenutoPedal].store(data2, std::memory_order_relaxed);
      if (data1 == 64) live_[kDamperPedal].store(data2, std::memory_order_relaxed);
      break;
    default:
      break;
  }
}

int CMIDIInput::Update() {
  if (!valid_) return 1;
  Flip();
  // The flag is cleared before the scan, so a note arriving meanwhile raises it again for the next
  // Update.
  if (anyStruck_.exchange(false, std::memory_order_acquire)) {
    for (int n = 0; n < 128; ++n) {
      if (uint8_t v = struck_[n].exchange(0, std::memory_order_relaxed)) NotePress(n, v);
    }
  }
  uint8_t* t = table_[current_];
  for (int k = 0; k < 256; ++k) t[k] = live_[k].load(std::memory_order_relaxed);
  MergePresses();
  return 0;
}

}  // namespace tv
