// Whole scripts compiled by the script compiler and run through the engine,
// in a game folder made by each test. The scripts report through gameflag.
#include <gtest/gtest.h>

#include "files/shift_jis.h"
#include "base/error_log.h"
#include "files/error_log_file.h"
#include "runtime/core_builtins.h"
#include "runtime/engine_pools.h"
#include "runtime/game_scenario.h"
#include "runtime/platform_settings.h"
#include "tests/runtime/game_folder.h"

namespace tv::test {
namespace {

int32_t Flag(int i) { return LoadWord(GameFlagBank(0) + 4 * i); }

// Each test writes its scripts into a fresh folder and runs them there. The settings are global
// and scripts can change them, so a copy is taken on construction and put back afterwards.
class ScriptRun : public ::testing::Test {
 protected:
  ScriptRun() : saved_(Settings()) {
    std::memset(HostPtr(GameFlagBank(0)), 0, 4 * kGameFlagWords);
    std::memset(HostPtr(GameFlagBank(1)), 0, 4 * kGameFlagWords);
  }
  // This body runs before the members are destroyed, so the engine goes while the folder still
  // exists and boxes are still caught. The log file is switched off because a script's debug mode
  // can turn it on.
  ~ScriptRun() override {
    DestroyGameEngine();
    Settings() = saved_;
    SetErrorLogFile(false);
  }

  // Writes a script with the CR LF line ends the lexer reads.
  void Script(const std::string& name, const std::string& source) {
    // Puts a CR before each LF, so the source must come with bare LF ends; a CR LF given here
    // would become CR CR LF.
    std::string crlf;
    for (char c : source) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    folder.Write(name, crlf);
  }
  // Runs the loaded script until it ends; the number of frames it took.
  static int Frames(CScriptManager& m, int most = 100) {
    // The run that returns 0 counts too, so a script without a halt takes 1 frame. The loop gives
    // up at most, so a result equal to it need not mean that the script ended.
    int frames = 1;
    while (m.RunScript() != 0 && frames < most) ++frames;
    return frames;
  }

  GameFolder folder;
  BoxCatcher boxes;

 private:
  PlatformSettings saved_;
};

// Run one stops in b.c with flag 4 at 1. Run two sets it to 2, a.c makes flag 3 2 * 10 = 20, and
// the top script raises flag 1 from 0 to 1; resuming it twice would give 2. The 100 added to
// bErrorResult tells a result of 0 from a flag never written.
TEST_F(ScriptRun, NestedCallsWithHaltResumeEachCaller) {
  Script("script/gamestart.c", R"(
void main()
{
  gameflag[0] = 1;
  CallScript("script/a.c");
  halt;
  gameflag[1] = gameflag[1] + 1;
  gameflag[2] = bErrorResult + 100;
}
)");
  Script("script/a.c", R"(
void main()
{
  CallScript("script/b.c");
  halt;
  gameflag[3] = gameflag[4] * 10;
}
)");
  Script("script/b.c", R"(
void main()
{
  gameflag[4] = 1;
  halt;
  gameflag[4] = 2;
}
)");
  CScriptEngine& game = CreateGameEngine();
  ASSERT_EQ(LoadGameScript("script/gamestart.c"), 0);
  EXPECT_EQ(game.RunScript(), 1) << "b.c's halt gives the frame";
  EXPECT_EQ(Flag(4), 1);
  EXPECT_EQ(Flag(3), 0);
  EXPECT_EQ(game.RunScript(), 0) << "b.c, a.c and the top script end in one run";
  EXPECT_EQ(Flag(3), 20);
  EXPECT_EQ(Flag(1), 1);
  EXPECT_EQ(Flag(2), 100);
  EXPECT_TRUE(boxes.shown.empty());
}

// The same call fails twice. With restraint on, the script goes on and finds a negative
// bErrorResult; with it off, the failure shows two boxes and ends the game, all within one
// RunScript, so Frames gives 1.
TEST_F(ScriptRun, RestrainedCallOfAMissingFileLetsTheCallerSeeTheResult) {
  Script("script/gamestart.c", R"(
void main()
{
  SetErrorRestrain(1);
  CallScript("script/missing.c");
  halt;
  if (bErrorResult < 0) gameflag[0] = 1;
  SetErrorRestrain(0);
  CallScript("script/missing.c");
  halt;
  gameflag[1] = 1;
}
)");
  CScriptEngine& game = CreateGameEngine();
  ASSERT_EQ(LoadGameScript("script/gamestart.c"), 0);
  EXPECT_EQ(Frames(game), 1);
  EXPECT_EQ(Flag(0), 1);
  EXPECT_EQ(Flag(1), 0) << "the unrestrained failure ends the game";
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "スクリプトファイルscript/missing.cがありませんでした。");
  EXPECT_EQ(boxes.shown[1].text, "CallScriptでスクリプトのロードに失敗しました。");
}

// gamestart.c returns after its jump, so next.c replaces it in the same run. next.c halts after
// its own jump, which ends the game with a box before last.c can set flag 2.
TEST_F(ScriptRun, JumpThenHaltEndsTheGameAndJumpThenReturnReplaces) {
  Script("script/gamestart.c", R"(
void main()
{
  JumpScript("script/next.c");
  return;
}
)");
  Script("script/next.c", R"(
void main()
{
  gameflag[0] = 7;
  JumpScript("script/last.c");
  halt;
  gameflag[1] = 1;
}
)");
  Script("script/last.c", "void main()\n{\n  gameflag[2] = 1;\n}\n");
  CScriptEngine& game = CreateGameEngine();
  ASSERT_EQ(LoadGameScript("script/gamestart.c"), 0);
  EXPECT_EQ(game.RunScript(), 0);
  EXPECT_EQ(Flag(0), 7);
  EXPECT_EQ(Flag(1), 0);
  EXPECT_EQ(Flag(2), 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "JumpScript実行後は、haltでなくreturnしてください");
}

TEST_F(ScriptRun, QuitInACalledScriptEndsTheGameAtItsNextHalt) {
  Script("script/gamestart.c", R"(
void main()
{
  CallScript("script/sub.c");
  halt;
  gameflag[0] = 1;
}
)");
  Script("script/sub.c", R"(
void main()
{
  Quit();
  gameflag[1] = 1;
  halt;
  gameflag[2] = 1;
}
)");
  CScriptEngine& game = CreateGameEngine();
  ASSERT_EQ(LoadGameScript("script/gamestart.c"), 0);
  EXPECT_EQ(game.RunScript(), 0);
  EXPECT_EQ(Flag(1), 1) << "the script runs on until it stops";
  EXPECT_EQ(Flag(2), 0);
  EXPECT_EQ(Flag(0), 0);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ScriptRun, AFaultInACalledScriptIsReportedWithItsFileName) {
  Script("script/gamestart.c", R"(
void main()
{
  CallScript("script/faulty.c");
  halt;
  gameflag[0] = 1;
}
)");
  // The division fails because the script's global zero is never assigned and starts at 0.
  Script("script/faulty.c", R"(
int zero;
void main()
{
  gameflag[1] = 5 / zero;
}
)");
  CScriptEngine& game = CreateGameEngine();
  ASSERT_EQ(LoadGameScript("script/gamestart.c"), 0);
  EXPECT_EQ(game.RunScript(), 0);
  EXPECT_EQ(Flag(0), 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "スクリプトエラー");
  EXPECT_EQ(boxes.shown[0].text.rfind("script/faulty.c : スクリプトの実行中に0で除算しました", 0), 0u) << boxes.shown[0].text;
  EXPECT_EQ(Utf8FromSjis(LastError()), boxes.shown[0].text);
}

TEST_F(ScriptRun, TheInitialisationScriptSizesTheGamesStringTable) {
  Script("script/gameinit.c", R"(
void main()
{
  SetConstParam("STRINGLENGTH", 1024);
  SetConstParam("caption", "Sized");
  SetDebugMode(3);
  halt;
  gameflag[9] = 1;
}
)");
  // The format %1000d puts 999 spaces and a 7 into string[1], 1001 bytes with the terminator,
  // which fits the 1024 set by gameinit.c. Adding 996 leaves the last four characters, three
  // spaces and the 7, for string[0].
  Script("script/gamestart.c", R"(
void main()
{
  sprintf(string[1], "%1000d", 7);
  sprintf(string[0], "%s|%d", string[1] + 996, 1000);
  gameflag[0] = GetConstParam("STRINGLENGTH");
}
)");
  // Must come before CreateGameEngine, because the string table is sized from the settings this
  // script leaves.
  EXPECT_EQ(RunInitializationScript(), 0);
  EXPECT_EQ(Flag(9), 0) << "a halt ends the initialisation script";
  EXPECT_EQ(Settings().caption, "Sized");
  CScriptEngine& game = CreateGameEngine();
  EXPECT_TRUE(ErrorLogFileOn()) << "bit 0 of the debug mode";
  ASSERT_EQ(LoadGameScript("script/gamestart.c"), 0);
  EXPECT_TRUE(folder.Has("debug_asm.txt")) << "bit 1 of the debug mode";
  EXPECT_EQ(game.RunScript(), 0);
  // The variable is a table of words, each the address of one string's block, so table + 4 is the
  // entry of string[1].
  const Addr table = game.names().FindVariable("string")->address;
  EXPECT_EQ(ScriptMemory::Instance().SizeOf(LoadWord(table + 4)), 1024u);
  EXPECT_EQ(std::string(static_cast<const char*>(HostPtr(LoadWord(table)))), "   7|1000");
  EXPECT_EQ(Flag(0), 1) << "an unknown GetConstParam key";
}

// A negative result means that no script could be loaded, a positive one that the compiler found
// errors. Only the compile error shows a box, so the count stays at 1 through both later failures.
TEST_F(ScriptRun, AMissingInitialisationScriptIsSilentABrokenOneIsNot) {
  EXPECT_LT(RunInitializationScript(), 0);
  EXPECT_TRUE(boxes.shown.empty());
  Script("script/gameinit.c", "void main()\n{\n  x = ;\n}\n");
  EXPECT_GT(RunInitializationScript(), 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "スクリプト");
  EXPECT_TRUE(folder.Has("CompileError.txt"));
  EXPECT_LT(LoadGameScript("script/gamestart.c"), 0) << "no game engine yet";
  CreateGameEngine();
  EXPECT_LT(LoadGameScript("script/gamestart.c"), 0);
  EXPECT_EQ(boxes.shown.size(), 1u) << "a missing start script is left to the frame's dialog";
}

TEST_F(ScriptRun, TextRandomBlocksAndFlags) {
  const std::string kana = Sjis("あいう");
  // Starting from 100 and -100, the first draw replaces both bounds, and 2000 draws make it
  // practically certain that 0 and 5 both turn up. Flag 12 stays 0 only if Rand(-6) also keeps to
  // 0 to 5.
  Script("script/gamestart.c", "void main()\n{\n  int i, v, block;\n"
         "  gameflag[0] = strncpy(string[0], \"" + kana + "\", 2);\n"
         "  strcpy(string[1], string[0]);\n"
         "  gameflag[10] = 100; gameflag[11] = -100;\n"
         "  for (i = 0; i < 2000; i++) {\n"
         "    v = Rand(6);\n"
         "    if (v < gameflag[10]) gameflag[10] = v;\n"
         "    if (v > gameflag[11]) gameflag[11] = v;\n"
         "    v = Rand(-6);\n"
         "    if (v < 0) gameflag[12] = 1;\n"
         "    if (v > 5) gameflag[12] = 1;\n"
         "  }\n"
         "  block = new(64);\n"
         "  gameflag[20] = delete(block);\n"
         "  gameflag[21] = delete(block);\n"
         "  gameflag[1023] = 5150;\n"
         "  gameflag[30] = SaveGameFlag(\"flag.dat\");\n"
         "  ResetGameFlag();\n"
         "  gameflag[31] = LoadGameFlag(\"flag.dat\");\n"
         "}\n");
  CScriptEngine& game = CreateGameEngine();
  ASSERT_EQ(LoadGameScript("script/gamestart.c"), 0);
  EXPECT_EQ(game.RunScript(), 0);
  EXPECT_EQ(Flag(0), 0);
  const Addr table = game.names().FindVariable("string")->address;
  // The count given to strncpy is in characters, not bytes: 2 of the three two-byte kana make 4
  // bytes.
  EXPECT_EQ(std::string(static_cast<const char*>(HostPtr(LoadWord(table + 4)))), kana.substr(0, 4));
  EXPECT_EQ(Flag(10), 0);
  EXPECT_EQ(Flag(11), 5);
  EXPECT_EQ(Flag(12), 0);
  EXPECT_EQ(Flag(20), 0);
  EXPECT_EQ(Flag(21), 1);
  EXPECT_EQ(Flag(30), 0);
  EXPECT_EQ(Flag(31), 0);
  EXPECT_EQ(Flag(1023), 5150) << "restored from the file";
  // The file holds 1024 flags of 4 bytes each, of which flag 1023 is the last.
  EXPECT_EQ(folder.Read("flag.dat").size(), 4096u);
}

}  // namespace
}  // namespace tv::test
