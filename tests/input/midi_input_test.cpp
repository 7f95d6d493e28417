// The MIDI keyboard on recorded messages from a stand-in source, and once
// through a real ALSA sequencer client where the machine has one.
#include "input/midi_input.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "input/alsa_midi_input.h"
#include "input/device_builtins.h"
#include "input/input_devices.h"
#include "input/keyboard_builtins.h"
#include "language/script_memory.h"

namespace tv {
namespace {

struct Message {
  uint8_t status, data1, data2;
};

// Plays recorded messages to the sink from a thread of its own, as the
// platform does.
class RecordedSource : public MidiInputSource {
 public:
  explicit RecordedSource(int inputs = 1) : inputs_(inputs) {}
  int Open(Sink sink) override {
    sink_ = std::move(sink);
    return inputs_;
  }
  void Close() override { sink_ = nullptr; }
  void Play(const std::vector<Message>& messages) {
    std::thread([&] {
      for (const Message& m : messages) sink_(m.status, m.data1, m.data2);
    }).join();
  }

 private:
  int inputs_;
  Sink sink_;
};

class MidiKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = std::make_unique<RecordedSource>();
    source = s.get();
    midi = std::make_unique<CMIDIInput>(std::move(s));
    Input() = {nullptr, nullptr, nullptr, midi.get()};
    args = ScriptMemory::Instance().Allocate(8);
  }
  void TearDown() override {
    Input() = {};
    ScriptMemory::Instance().Free(args);
  }
  int32_t Call(int32_t (*f)(int32_t*), int32_t arg) {
    StoreWord(args, arg);
    return f(static_cast<int32_t*>(HostPtr(args)));
  }
  void Frame() { builtins::KeyInput(nullptr); }

  RecordedSource* source = nullptr;
  std::unique_ptr<CMIDIInput> midi;
  Addr args = 0;
};

TEST_F(MidiKeyboard, EachMessageWritesItsByteOfTheTable) {
  ASSERT_EQ(midi->Initialize(1), 0);
  EXPECT_EQ(midi->DeviceCount(), 1);
  // `before` goes into a snapshot of its own (a note struck and released
  // within one snapshot would still show down).
  struct Case {
    std::vector<Message> before, messages;
    int code, value;
  };
  const Case cases[] = {
      {{}, {{0x90, 60, 64}}, 60, 64},
      {{}, {{0x9F, 61, 100}}, 61, 100},             // any channel
      {{{0x90, 62, 90}}, {{0x80, 62, 40}}, 62, 0},  // note off
      {{{0x90, 63, 90}}, {{0x93, 63, 0}}, 63, 0},   // a velocity of 0 releases
      {{}, {{0xB0, 67, 11}}, CMIDIInput::kSoftPedal, 11},
      {{}, {{0xB2, 66, 22}}, CMIDIInput::kSostenutoPedal, 22},
      {{}, {{0xB0, 64, 127}}, CMIDIInput::kDamperPedal, 127},
      {{}, {{0xB0, 7, 99}}, 7, 0},                   // other controllers are ignored
      {{}, {{0xC0, 64, 0}, {0xE0, 64, 64}}, 64, 0},  // and other messages
      {{}, {{0x90, 0xC8, 50}, {0xB0, 67, 0x90}}, CMIDIInput::kSoftPedal, 11},  // bad data bytes: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    source->Play(c.before);
    Frame();
    source->Play(c.messages);
    Frame();
    EXPECT_EQ(Call(builtins::GetVelocityMIDIKey, c.code), c.value);
    EXPECT_EQ(Call(builtins::IsPressMIDIKey, c.code), c.value != 0 ? 1 : 0);
  }
  EXPECT_EQ(Call(builtins::GetVelocityMIDIKey, 5), 0);
  for (int code : {-1, 256, 0x10000}) {
    EXPECT_EQ(Call(builtins::GetVelocityMIDIKey, code), 0);
    EXPECT_EQ(Call(builtins::IsPushMIDIKey, code), 0);
  }
}

TEST_F(MidiKeyboard, NotesArePushedOnceAndAShortOneIsNotLost) {
  ASSERT_EQ(midi->Initialize(1), 0);
  source->Play({{0x90, 60, 64}});
  Frame();
  EXPECT_EQ(Call(builtins::IsPushMIDIKey, 60), 1);
  EXPECT_EQ(Call(builtins::GetVelocityMIDIKey, 60), 64);
  Frame();
  EXPECT_EQ(Call(builtins::IsPushMIDIKey, 60), 0);
  EXPECT_EQ(Call(builtins::IsPressMIDIKey, 60), 1);
  source->Play({{0x80, 60, 0}});
  Frame();
  EXPECT_EQ(Call(builtins::IsPressMIDIKey, 60), 0);

  // Struck and released between two snapshots: down with its velocity in
  // the next one only. Pedals are not held over.
  source->Play({{0x90, 72, 33}, {0x90, 72, 0}, {0xB0, 64, 127}, {0xB0, 64, 0}});
  Frame();
  EXPECT_EQ(Call(builtins::IsPushMIDIKey, 72), 1);
  EXPECT_EQ(Call(builtins::GetVelocityMIDIKey, 72), 33);
  EXPECT_EQ(Call(builtins::IsPressMIDIKey, CMIDIInput::kDamperPedal), 0);
  Frame();
  EXPECT_EQ(Call(builtins::IsPressMIDIKey, 72), 0);
}

TEST_F(MidiKeyboard, WithoutInputsItIsValidAndReadsReleased) {
  CMIDIInput none(nullptr);
  EXPECT_EQ(none.Update(), 1);  // before Initialize
  EXPECT_EQ(none.Initialize(1), 0);
  EXPECT_TRUE(none.Valid());
  EXPECT_EQ(none.DeviceCount(), 0);
  EXPECT_EQ(none.Update(), 0);
  EXPECT_FALSE(none.IsPress(60));

  // No sequencer: nothing opened and nothing said.
  if (access("/dev/snd/seq", F_OK) != 0) {
    CMIDIInput alsa(std::make_unique<AlsaMidiInput>());
    testing::internal::CaptureStderr();
    EXPECT_EQ(alsa.Initialize(1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(alsa.DeviceCount(), 0);
    EXPECT_EQ(alsa.Update(), 0);
  }
}

TEST(AlsaMidiInputTest, PortsAreChosenInClientPortOrderFromOtherClientsOnly) {
  constexpr unsigned kIn = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
  const std::vector<SequencerPort> ports = {
      {130, 1, kIn},
      {SND_SEQ_CLIENT_SYSTEM, 1, kIn},                // the system's announce port
      {128, 0, kIn},                                  // our own
      {20, 2, kIn},
      {20, 0, kIn | SND_SEQ_PORT_CAP_WRITE},
      {24, 0, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE},  // an output only
      {25, 0, SND_SEQ_PORT_CAP_READ},                 // readable, but no subscriptions
      {26, 0, kIn | SND_SEQ_PORT_CAP_NO_EXPORT},
      {14, 0, kIn},
  };
  std::vector<std::pair<int, int>> chosen;
  for (const SequencerPort& p : InputCandidates(ports, 128)) chosen.push_back({p.client, p.port});
  EXPECT_EQ(chosen, (std::vector<std::pair<int, int>>{{14, 0}, {20, 0}, {20, 2}, {130, 1}}));
}

// A second client of the sequencer sends notes from an exported port.
TEST(AlsaMidiInputTest, NotesFromAnotherClientReachTheTable) {
  if (access("/dev/snd/seq", R_OK | W_OK) != 0) {
    GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq is missing, as in containers)";
  }
  snd_seq_t* sender = nullptr;
  ASSERT_GE(snd_seq_open(&sender, "default", SND_SEQ_OPEN_OUTPUT, 0), 0);
  int port = snd_seq_create_simple_port(sender, "test keys", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  ASSERT_GE(port, 0);
  CMIDIInput midi(std::make_unique<AlsaMidiInput>());
  ASSERT_EQ(midi.Initialize(1), 0);
  EXPECT_GE(midi.DeviceCount(), 1);

  auto send = [&](auto fill) {
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    snd_seq_ev_set_source(&ev, port);
    snd_seq_ev_set_subs(&ev);
    snd_seq_ev_set_direct(&ev);
    fill(&ev);
    snd_seq_event_output_direct(sender, &ev);
  };
  send([](snd_seq_event_t* ev) { snd_seq_ev_set_noteon(ev, 3, 60, 64); });
  send([](snd_seq_event_t* ev) { snd_seq_ev_set_controller(ev, 0, 64, 100); });
  send([](snd_seq_event_t* ev) { snd_seq_ev_set_pgmchange(ev, 0, 5); });
  bool arrived = false;
  for (int i = 0; i < 200 && !arrived; ++i) {
    midi.Update();
    arrived = midi.IsPress(60) && midi.GetKeyState()[CMIDIInput::kDamperPedal] == 100;
    if (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(arrived);
  EXPECT_EQ(midi.GetKeyState()[60], 64);
  midi.Terminate();
  snd_seq_close(sender);
}

}  // namespace
}  // namespace tv
