// KeyInput once per frame with every device on: the keyboard (SDL's key
// state read as the SDL keyboard reads it, with the focus), two virtual
// joysticks with 32 buttons each (SetJoyButtonMax(32): the extended query),
// and the MIDI keyboard with notes arriving from another thread. With one
// stick attached the second object looks for a new one each frame.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "input/input_devices.h"
#include "input/joystick.h"
#include "input/keyboard.h"
#include "input/keyboard_builtins.h"
#include "input/midi_input.h"
#include "input/sdl_keyboard.h"
#include "tests/support/virtual_joystick.h"

namespace {

class FocusedSdlKeyboard : public tv::KeyboardBackend {
 public:
  int Open(tv::WindowHandle) override { return 0; }
  void Close() override {}
  bool Acquire() override { return true; }
  void Unacquire() override {}
  ReadResult Read(uint8_t state[256]) override {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    std::memset(state, 0, 256);
    const auto& table = tv::DikFromSdlScancode();
    int n = count < int(table.size()) ? count : int(table.size());
    for (int s = 0; s < n; ++s) {
      if (keys[s] && table[s] != 0) state[table[s]] = 0x80;
    }
    return ReadResult::Ok;
  }
};

// Plays a note on and off every 100 microseconds until closed.
class StreamingSource : public tv::MidiInputSource {
 public:
  int Open(Sink sink) override {
    running_ = true;
    thread_ = std::thread([this, sink] {
      for (uint8_t n = 0; running_; n = uint8_t((n + 1) & 0x7F)) {
        sink(0x90, n, 64);
        sink(0x80, n, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
    return 1;
  }
  void Close() override {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }
  ~StreamingSource() override { Close(); }

 private:
  std::atomic<bool> running_{false};
  std::thread thread_;
};

void BM_KeyInputEveryDevice(benchmark::State& state) {
  SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS);
  for (int i = 0; i < state.range(0); ++i) {
    if (tv::test::AttachVirtualJoystick() < 0) {
      state.SkipWithError("no virtual joysticks");
      return;
    }
  }
  tv::CKeyInput keyboard(std::make_unique<FocusedSdlKeyboard>());
  tv::CJoyStick a(2), b(1);
  tv::CMIDIInput midi(std::make_unique<StreamingSource>());
  keyboard.Initialize(1);
  if (a.Initialize(1) != 0 || (b.Initialize(1) != 0) == (state.range(0) == 2) || midi.Initialize(1) != 0) {
    state.SkipWithError("a device did not start");
    return;
  }
  a.SetButtonMax(32);
  b.SetButtonMax(32);
  tv::Input() = {&keyboard, &a, &b, &midi};
  for (auto _ : state) tv::builtins::KeyInput(nullptr);
  tv::Input() = {};
  midi.Terminate();
  a.Terminate();
  b.Terminate();
  while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS);
}
BENCHMARK(BM_KeyInputEveryDevice)->Arg(2)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
