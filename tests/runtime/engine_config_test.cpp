// The engine's names, pools and their configuration keys.
#include <gtest/gtest.h>

#include "files/shift_jis.h"
#include "frame/fps_timer.h"
#include "frame/game_timer.h"
#include "runtime/core_builtins.h"
#include "runtime/engine_builtins.h"
#include "runtime/engine_pools.h"
#include "runtime/platform_settings.h"
#include "runtime/script_engine.h"
#include "tests/runtime/fake_clock.h"
#include "tests/runtime/game_folder.h"
#include "tests/runtime/script_words.h"

namespace tv::test {
namespace {

using namespace tv::builtin;

// Records what configuration asked of the window and the display.
class FakeFrame final : public PlatformHooks {
 public:
  // The hooks hold a bare pointer to this object, so the destructor must take it out again before
  // the object is gone.
  FakeFrame() { InstallPlatformHooks(this); }
  ~FakeFrame() override { InstallPlatformHooks(nullptr); }
  // Returning true is what lets the caption key answer 0; with no hooks installed the same key
  // answers 1.
  bool SetWindowTitle(std::string_view caption) override {
    title = caption;
    return true;
  }
  void MoveWindow(int32_t x, int32_t y) override { moved = {x, y}; }
  // This size differs from the stored default width of 640, so a test can tell whether the frame
  // or the settings answered.
  void ScreenSize(int32_t& w, int32_t& h) override {
    w = 1024;
    h = 768;
  }
  void SetUseFlip(bool on) override { useFlip = on; }
  void SetDisplay(int32_t windowed, int32_t w, int32_t h, int32_t bpp) override { display = {windowed, w, h, bpp}; }
  void EngineEnded() override { ++enginesEnded; }

  std::string title;
  std::pair<int32_t, int32_t> moved{-1, -1};
  bool useFlip = false;
  std::array<int32_t, 4> display{};
  int enginesEnded = 0;
};

// Settings() hands out one object shared by all tests. The fixture copies it first and writes it
// back last, after the engines local to a test body are gone.
class EngineConfig : public ::testing::Test {
 protected:
  EngineConfig() : saved_(Settings()) {}
  ~EngineConfig() override { Settings() = saved_; }

  // Calls SetConstParam as a script would, with the key's address in word 0 and the values after
  // it. The key block lives until the call returns, so its address stays valid.
  int32_t Set(std::string_view key, std::initializer_list<int32_t> values) {
    ScriptBlock k(key);
    std::vector<int32_t> words{k.word()};
    words.insert(words.end(), values);
    // The 16 spare bytes keep a handler that reads a word or so more than it was given inside the
    // block.
    ScriptBlock args(static_cast<uint32_t>(4 * words.size() + 16));
    for (size_t i = 0; i < words.size(); ++i) StoreWord(args.at() + 4 * static_cast<uint32_t>(i), words[i]);
    return SetConstParam(reinterpret_cast<int32_t*>(args.bytes()));
  }

 private:
  PlatformSettings saved_;
};

TEST_F(EngineConfig, TheEngineRegistersItsNamesInOrder) {
  CScriptEngine engine;
  const auto& functions = engine.names().builtins();
  ASSERT_GT(functions.size(), 4u);
  EXPECT_EQ(functions[4].name, "InnerLog") << "after the manager's own four";
  size_t at = 4;
  for (const EngineBuiltin& b : kEngineBuiltins) {
    // One table entry only marks where the variables are registered. It adds no function, so it is
    // skipped without advancing the index.
    if (b.name == nullptr || b.handler == nullptr) continue;
    ASSERT_LT(at, functions.size());
    EXPECT_EQ(functions[at++].name, b.name);
  }
  // Equality here proves that nothing is registered after the table's own names.
  EXPECT_EQ(at, functions.size());
  EXPECT_EQ(kEngineBuiltins.size(), 181u) << "180 names and the place of the variables";
  // These are two names for one function, so both must lead to the same stub.
  EXPECT_EQ(engine.names().FindFunction("sprintf2")->stub, engine.names().FindFunction("sprintf")->stub);

  const auto& variables = engine.names().variables();
  ASSERT_EQ(variables.size(), 4u);
  const char* expected[] = {"bErrorResult", "gameflag", "gameflag2", "string"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(variables[i].name, expected[i]);
  EXPECT_EQ(variables[1].address, GameFlagBank(0));
  EXPECT_EQ(CurrentEngine(), &engine);
}

TEST_F(EngineConfig, StringLengthAndCountRecreateTheTableUnderItsName) {
  CScriptEngine engine;
  // The variable is a table of addresses: each word points to a separate text block, 512 bytes
  // long by default.
  const Addr table = engine.names().FindVariable("string")->address;
  EXPECT_EQ(ScriptMemory::Instance().SizeOf(LoadWord(table)), 512u);
  EXPECT_EQ(Set("STRINGLENGTH", {1024}), 0);
  // The key replaces the table, so its address must be looked up again; the one fetched before the
  // call is stale.
  const Addr now = engine.names().FindVariable("string")->address;
  EXPECT_EQ(now, StringTableAddress());
  EXPECT_EQ(ScriptMemory::Instance().SizeOf(now), 16u * 4);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ScriptMemory::Instance().SizeOf(LoadWord(now + 4 * i)), 1024u);
  // The scenario buffer follows the string length too, so it is recreated along with the table.
  EXPECT_EQ(ScriptMemory::Instance().SizeOf(ScenarioBuffer()), 1024u);
  EXPECT_EQ(Set("stringmax", {3}), 0);
  EXPECT_EQ(ScriptMemory::Instance().SizeOf(engine.names().FindVariable("string")->address), 3u * 4);
  EXPECT_EQ(Set("STRINGMAX", {-2}), 0) << "a negative count gives an empty table";
  EXPECT_EQ(Settings().stringCount, 0);
}

TEST_F(EngineConfig, SettingsOutliveTheEngineThatMadeThem) {
  {
    // This engine and its table end with the block, but the length stays in Settings(), and the
    // next engine builds its 16 strings at 1024 bytes from it.
    CScriptEngine init;
    EXPECT_EQ(Set("STRINGLENGTH", {1024}), 0);
  }
  CScriptEngine game;
  const Addr table = game.names().FindVariable("string")->address;
  EXPECT_EQ(ScriptMemory::Instance().SizeOf(table), 16u * 4);
  EXPECT_EQ(ScriptMemory::Instance().SizeOf(LoadWord(table)), 1024u);
}

TEST_F(EngineConfig, GameTimeMaxRecreatesThePool) {
  FakeClock clock;
  // The exact times below depend on the clock moving only through Advance, hence the zero cost for
  // reads.
  clock.readCost = 0;
  CScriptEngine engine;
  ASSERT_NE(GameTimerAt(15), nullptr);
  EXPECT_EQ(GameTimerAt(16), nullptr);
  clock.Advance(40);
  EXPECT_EQ(GetTime(Words{3}), 40);
  // Timer 3 is paused with 40 on it before the pool is replaced, so both the zero time and the
  // cleared pause show that it is a new timer.
  PauseTime(Words{3});
  EXPECT_EQ(Set("GAMETIMEMAX", {32}), 0);
  ASSERT_NE(GameTimerAt(31), nullptr);
  EXPECT_EQ(GetTime(Words{3}), 0) << "fresh timers";
  EXPECT_FALSE(GameTimerAt(3)->IsPaused());
  EXPECT_EQ(GetTime(Words{99}), 0) << "outside the pool";
  // Numbers outside the pool are ignored and still answer 0, so a script cannot tell them from a
  // fresh timer by the result.
  EXPECT_EQ(ResetTime(Words{-1}), 0);
}

// Pauses nest: a timer runs again only after as many restarts as pauses. Timer 0 counts 10, misses
// 10 while paused twice, stays at 10 after one restart, and reaches 20 after the second restart
// and 10 more. The 100 spent under PauseTimeAll is not counted either.
TEST_F(EngineConfig, TheTimerBuiltinsDriveTheFrameTimerAndTheTimers) {
  FakeClock clock;
  clock.readCost = 0;
  CScriptEngine engine;
  EXPECT_EQ(SetFPS(Words{30}), 0);
  EXPECT_EQ(GetFPS(Words{0}), 30);
  EXPECT_EQ(GetRealFPS(Words{0}), 0);
  ResetTime(Words{0});
  clock.Advance(10);
  PauseTime(Words{0});
  PauseTime(Words{0});
  clock.Advance(10);
  RestartTime(Words{0});
  EXPECT_EQ(GetTime(Words{0}), 10) << "still paused";
  RestartTime(Words{0});
  clock.Advance(10);
  EXPECT_EQ(GetTime(Words{0}), 20);
  PauseTimeAll(Words{0});
  clock.Advance(100);
  RestartTimeAll(Words{0});
  EXPECT_EQ(GetTime(Words{0}), 20);
  // The frame timer outlives the engine, so the rate of 30 set above would carry over into later
  // tests.
  FrameTimer().Reset(60);
}

TEST_F(EngineConfig, WindowKeysWithoutAFrame) {
  EXPECT_EQ(Set("caption", {}), 1) << "no readable text";
  ScriptBlock title(Sjis("ゲーム"));
  // The result reports that no title was set, yet the text is stored all the same, so 1 does not
  // mean the call had no effect.
  EXPECT_EQ(Set("caption", {title.word()}), 1) << "no window yet";
  EXPECT_EQ(Settings().caption, Sjis("ゲーム")) << "kept for the window to come";
  EXPECT_EQ(Set("WINDOWPOS", {30, 40}), 0);
  EXPECT_TRUE(Settings().hasWindowPos);
  EXPECT_EQ(Settings().windowX, 30);
  ScriptBlock w(4), h(4);
  ScriptBlock key("SCREENSIZE");
  // With no frame to ask, the answer is the stored display size.
  EXPECT_EQ(GetConstParam(Words{key.word(), w.word(), h.word()}), 0);
  EXPECT_EQ(LoadWord(w.at()), 640);
  // One unwritable output address is enough to fail the call, even though the other is valid.
  EXPECT_EQ(GetConstParam(Words{key.word(), kWildAddress, h.word()}), 1);
}

TEST_F(EngineConfig, WindowKeysReachTheFrame) {
  FakeFrame frame;
  ScriptBlock title("Game");
  EXPECT_EQ(Set("Caption", {title.word()}), 0);
  EXPECT_EQ(frame.title, "Game");
  EXPECT_EQ(Set("WINDOWPOS", {30, 40}), 0);
  EXPECT_EQ(frame.moved, std::make_pair(30, 40));
  // The value counts only as zero or nonzero, so 5 switches flipping on.
  EXPECT_EQ(Set("USEFLIP", {5}), 0);
  EXPECT_TRUE(frame.useFlip);
  ScriptBlock w(4), h(4), key("screensize");
  EXPECT_EQ(GetConstParam(Words{key.word(), w.word(), h.word()}), 0);
  EXPECT_EQ(LoadWord(w.at()), 1024);
  EXPECT_EQ(LoadWord(h.at()), 768);

  EXPECT_EQ(SetWindow(Words{1, 0, 0, 0}), 0);
  // The frame receives the zeros as given, while the stored settings keep their width of 640. Only
  // the nonzero values of the next call replace what is stored.
  EXPECT_EQ(frame.display, (std::array<int32_t, 4>{1, 0, 0, 0})) << "zeros keep the current size and depth";
  EXPECT_EQ(Settings().display.width, 640);
  EXPECT_EQ(SetWindow(Words{0, 800, 600, 16}), 0);
  EXPECT_EQ(Settings().display.windowed, 0);
  EXPECT_EQ(Settings().display.bitsPerPixel, 16);
  { CScriptEngine engine; }
  // The engine in the block above was created and destroyed at once, and its end is reported
  // exactly once.
  EXPECT_EQ(frame.enginesEnded, 1);
}

TEST_F(EngineConfig, BoxesAndTheirAnswers) {
  ScriptBlock caption(Sjis("確認")), text(Sjis("続けますか"));
  // YESNO returns the user's answer, while MESSAGEBOX returns 0 whichever answer the catcher
  // gives. Running both answers tells the two apart.
  for (int answer : {1, 0}) {
    BoxCatcher boxes(answer);
    EXPECT_EQ(Set("YESNO", {caption.word(), text.word()}), answer);
    EXPECT_EQ(Set("MESSAGEBOX", {caption.word(), text.word()}), 0);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].kind, MessageBoxKind::YesNo);
    // The script passes Shift-JIS, but the box receives the converted text.
    EXPECT_EQ(boxes.shown[0].caption, "確認");
    EXPECT_EQ(boxes.shown[1].kind, MessageBoxKind::Information);
  }
}

TEST_F(EngineConfig, PlainSettingsAndUnknownKeys) {
  EXPECT_EQ(Set("ENABLEPAUSE", {0}), 0);
  EXPECT_FALSE(Settings().pauseEnabled);
  EXPECT_EQ(Set("EnableMultiApp", {1}), 0);
  EXPECT_TRUE(Settings().multiInstance);
  EXPECT_EQ(Set("USE_XZ_FOR_BUTTON", {1}), 0);
  EXPECT_TRUE(Settings().xzForButton);
  EXPECT_EQ(Set("INSTRUCTIONAREA", {77}), 0);
  EXPECT_EQ(Settings().instructionArea, 77);
  EXPECT_EQ(Set("PLANEMAX", {1024}), 0);
  EXPECT_EQ(Settings().planeCount, 1024);
  EXPECT_EQ(Set("SOUNDMAX", {-5}), 0);
  // A negative count is stored as zero, as with STRINGMAX.
  EXPECT_EQ(Settings().soundCount, 0);
  EXPECT_EQ(Set("NOSUCHKEY", {1}), 1);
  EXPECT_EQ(Set(std::string(300, 'A'), {1}), 1) << "longer than the key buffer";
  // The whole key must match: beginning with SCREENSIZE is not enough.
  ScriptBlock unknown("SCREENSIZEX");
  EXPECT_EQ(GetConstParam(Words{unknown.word()}), 1);
}

TEST_F(EngineConfig, EncodeKeyIsWrittenIntoTheSecondArgumentWord) {
  ScriptBlock key("encodekey");
  // The result is written over the argument word itself, so the words need a name here; with a
  // temporary the value would be lost.
  Words args{key.word(), 0};
  EXPECT_EQ(GetConstParam(args), 0);
  const int32_t first = args[1];
  EXPECT_NE(first, 0);
  Words again{key.word(), 0};
  GetConstParam(again);
  EXPECT_EQ(again[1], first) << "the same value every time";
  ScriptBlock sdk("SCRIPTSDK");
  // Unlike the other keys here, this one returns its value as the result, so it is not a status
  // and 0 does not mean success.
  EXPECT_EQ(GetConstParam(Words{sdk.word()}), static_cast<int32_t>(ScriptSdkRecord())) << "the record's address";
}

TEST_F(EngineConfig, TheEngineFreesTheBlocksOfNew) {
  // Declared outside the block so that the address can still be checked once the engine is gone.
  Addr block;
  {
    CScriptEngine engine;
    block = static_cast<Addr>(New(Words{64}));
    ASSERT_NE(block, 0u);
  }
  EXPECT_EQ(LiveBlockCount(), 0u);
  // A size of 0 means the address no longer names a block, so the memory itself was released and
  // not just dropped from the count.
  EXPECT_EQ(ScriptMemory::Instance().SizeOf(block), 0u);
  EXPECT_EQ(CurrentEngine(), nullptr);
}

TEST_F(EngineConfig, DebugModeStoresItsValuePlusOne) {
  EXPECT_EQ(SetDebugMode(Words{3}), 0);
  // Code that reads debugMode must allow for the offset: the script's 3 is held as 4.
  EXPECT_EQ(Settings().debugMode, 4);
}

}  // namespace
}  // namespace tv::test
