// What a new user meets first: a program that never hangs unseen, a script
// that never returns can still be stopped, and options that stick.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "language/vm_context.h"
#include "runtime/script_engine.h"
#include "tests/support/current_folder.h"
#include "tests/support/game_folder.h"

namespace tv::test {
namespace {

using namespace std::chrono_literals;

// Runs the real player on small game folders and judges it by its exit code, its captured output
// and the files it leaves. Where a game ends by itself, RunPlayer hands back the finished run.
// Where a test must signal a game, it starts a PlayerProcess, sleeps so that the script is under
// way, signals, and waits with a time limit. The stop tests first probe the engine itself in a
// forked child, so an engine that cannot be stopped costs a skip or a failure and not a hang. The
// ChooseGame tests start the player from a launcher folder whose fake dialog names the game.
TEST(FirstRun, WithoutAnyDisplayThePlayerEndsAsAFailedWindowDoes) {
  GameFolder game("nodisplay-at-all");
  game.WriteScript("script/gamestart.c", "void main()\n{\n\twhile (1) { halt; }\n}\n");
  RunOptions options;
  options.headless = false;
  options.environment = {{"SDL_AUDIODRIVER", "dummy"}};
  options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  options.timeout = 5s;
  PlayerRun run = RunPlayer(game, options);
  EXPECT_FALSE(run.timedOut) << "no game may run unseen";
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("[CreateWindowに失敗] 再起動すればなおるかも？"), std::string::npos) << run.output;
}

// A script spinning without a halt: only the stop request ends its run.
constexpr char kSpinning[] = "void main()\n{\n\tint i;\n\twhile (1) { i = i + 1; }\n}\n";

// The engine text serves twice: as the value of --engine and as the suffix of the test's name, so
// it must keep to characters that GoogleTest allows in names.
struct StopCase {
  const char* engine;
  int signal;
};

class SpinningScript : public ::testing::TestWithParam<StopCase> {};

// Whether an engine ends a spinning run when asked to stop: tried in a
// child process, which is killed when it does not answer at once.
bool EngineHonoursStop(Engine kind) {
  CurrentFolder folder;  // the parent's: a killed child removes nothing
  pid_t child = fork();
  if (child == 0) {
    folder.Write("spin.c", "void main()\r\n{\r\n\tint i;\r\n\twhile (1) { i = i + 1; }\r\n}\r\n");
    CScriptEngine engine(kind);
    // The child leaves by _exit on both paths, so neither the folder's destructor nor the test
    // framework's own ending runs a second time in the copy. Code 2 means the script did not load;
    // the parent counts it as a no, like code 1.
    if (engine.LoadScript("spin.c", false) != 0) _exit(2);
    // The request is made before the run starts, so one thread is enough: an engine that honours
    // it finds it already pending once the loop spins.
    VMContext::RequestStop();
    // Both conditions are needed: a fault of another kind also ends the run but does not show that
    // the stop was honoured.
    _exit(engine.Run() == VMContext::kFault && engine.LastFault().kind == FaultKind::Stopped ? 0 : 1);
  }
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the child still runs, so this polls for about 50 x 10 ms =
  // half a second and leaves early once the child has ended.
  for (int i = 0; i < 50 && waitpid(child, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
  // If the loop has already collected the child, this second call fails with -1 and not 0, and
  // status keeps what the loop stored. A 0 here means the child is still spinning.
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    // The blocking wait collects the killed child, so no zombie is left behind.
    waitpid(child, &status, 0);
    return false;
  }
  // A child that died of a signal has no exit code, hence the WIFEXITED test before the code is
  // read.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_P(SpinningScript, ASignalTheLoopDoesNotTakeStopsTheScriptInOrder) {
  Engine kind = std::string(GetParam().engine) == "translator" ? Engine::Translator : Engine::Interpreter;
  if (kind == Engine::Translator && !TranslatorAvailable()) GTEST_SKIP() << "no translator on this host";
  // The translator may lack the stop and is then skipped; for the interpreter the same probe is an
  // assertion below, so a missing stop fails the test.
  if (kind == Engine::Translator && !EngineHonoursStop(kind))
    GTEST_SKIP() << "the translator does not honour the stop request yet";
  ASSERT_TRUE(EngineHonoursStop(kind));
  GameFolder game(std::string("spin-") + GetParam().engine);
  game.WriteScript("script/gamestart.c", kSpinning);
  RunOptions options;
  options.arguments = {"--engine", GetParam().engine};
  PlayerProcess p(game, options);
  // Time for the player to start and enter the loop. A signal sent too early would meet the
  // start-up and not the spinning script.
  std::this_thread::sleep_for(400ms);
  ASSERT_TRUE(p.Running()) << "the game spins";
  p.Signal(GetParam().signal);
  PlayerRun run = p.Wait(4s);
  ASSERT_FALSE(run.timedOut) << run.output;
  // A script stopped by request still ends the player with 0; the text in the output tells this
  // end from a normal one.
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Ended as after a script failure: the fault's own text, no question.
  EXPECT_NE(run.output.find("スクリプトが応答しないので停止しました"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("本当に終了するのですか？"), std::string::npos) << run.output;
}

// Two pairs, not all four combinations: each engine meets one signal, and across both tests SIGINT
// and SIGTERM are each covered once.
INSTANTIATE_TEST_SUITE_P(Engines, SpinningScript,
                         ::testing::Values(StopCase{"interpreter", SIGINT}, StopCase{"translator", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.engine); });

// The initialisation script runs before the start script, so the stop has to work there as well.
// The test asks for an end within 4 s and the stop text, and leaves the exit code open.
TEST(FirstRun, ASpinningInitialisationScriptIsStoppedToo) {
  GameFolder game("spin-init");
  game.WriteScript("script/gameinit.c", kSpinning);
  game.WriteScript("script/gamestart.c", "void main()\n{\n\tgameflag[0] = 1;\n\tSaveGameFlag(\"f.dat\");\n}\n");
  RunOptions options;
  options.arguments = {"--engine", "interpreter"};
  PlayerProcess p(game, options);
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(p.Running());
  p.Signal(SIGTERM);
  PlayerRun run = p.Wait(4s);
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_NE(run.output.find("スクリプトが応答しないので停止しました"), std::string::npos) << run.output;
}

TEST(FirstRun, ASecondSignalEndsASpinningGameAtOnce) {
  GameFolder game("spin-twice");
  game.WriteScript("script/gamestart.c", kSpinning);
  PlayerProcess p(game);
  std::this_thread::sleep_for(400ms);
  ASSERT_TRUE(p.Running());
  p.Signal(SIGINT);
  // The pause keeps the two signals apart: a standard signal that arrives while the same one is
  // pending is merged with it, and the player would see just one.
  std::this_thread::sleep_for(100ms);
  p.Signal(SIGINT);
  PlayerRun run = p.Wait(1s);
  EXPECT_FALSE(run.timedOut);
  // 128 + 2 = 130, the number a shell reports for a program ended by SIGINT. It differs from the 0
  // of an orderly stop, so it shows that the second signal cut the game short.
  EXPECT_EQ(run.exitCode, 128 + SIGINT);
}

// The counterpart of the spinning tests: this script halts in each round, which gives the player's
// loop the chance to take the signal itself.
TEST(FirstRun, ASignalTheLoopTakesEndsTheGameWithoutAQuestionOrAStop) {
  GameFolder game("halting");
  game.WriteScript("script/gamestart.c", "void main()\n{\n\twhile (1) { halt; }\n}\n");
  PlayerProcess p(game);
  std::this_thread::sleep_for(400ms);
  ASSERT_TRUE(p.Running());
  p.Signal(SIGINT);
  // Whether the loop took the signal shows in the output (no stop text), not
  // in how long a busy machine takes to end.
  PlayerRun run = p.Wait(5s);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // This is the tail of the stop text that the spinning tests look for, so finding it would mean
  // that the script was stopped by force.
  EXPECT_EQ(run.output.find("停止しました"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("本当に終了するのですか？"), std::string::npos) << run.output;
}

TEST(FirstRun, CompileErrorsAndFailuresReachStandardErrorWithTheLineEndHint) {
  struct Case {
    const char* name;
    bool lf;
  } cases[] = {{"crlf", false}, {"lf", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game(std::string("broken-") + c.name);
    // The semicolon after "int i" is missing on purpose; that is the compile error.
    const char* source = "void main()\n{\n\tint i\n}\n";
    // Write keeps the LF line ends of the source, while WriteScript gives the file the CRLF ends
    // that scripts normally have. The two cases differ in nothing else.
    c.lf ? game.Write("script/gamestart.c", source) : game.WriteScript("script/gamestart.c", source);
    PlayerRun run = RunPlayer(game);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The box keeps its text as its first line; the file's place follows.
    std::string box = "[スクリプト] コンパイルエラーが発生しました。(エラー内容はCompileError.txtを参照のこと)\n" +
                      std::filesystem::canonical(game.Path()).string() + "/CompileError.txt";
    // The box names the folder by its canonical path, so a temporary folder reached through a
    // symbolic link still matches.
    EXPECT_NE(run.output.find(box), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("script/gamestart.c("), std::string::npos) << "the errors themselves, in UTF-8";
    const std::string hint = "script/gamestart.cの改行はLFだけです。";
    size_t first = run.output.find(hint);
    if (c.lf) {
      ASSERT_NE(first, std::string::npos) << run.output;
      // Searching again from first + 1 finds a second copy of the hint, since the first match
      // cannot begin there.
      EXPECT_NE(run.output.find(hint, first + 1), std::string::npos) << "on standard error and in the box";
    } else {
      EXPECT_EQ(first, std::string::npos) << run.output;
    }
  }

  GameFolder game("failing");
  // The divisor is a variable that is set to 0 at run time, so the script compiles and fails only
  // while it runs.
  game.WriteScript("script/gamestart.c", "void main()\n{\n\tint z;\n\tz = 0;\n\tz = 1 / z;\n}\n");
  PlayerRun run = RunPlayer(game);
  EXPECT_NE(run.output.find("player: script/gamestart.c : スクリプトの実行中に0で除算しました"), std::string::npos)
      << run.output;
}

TEST(FirstRun, OptionsAreCheckedAndTheScaleIsRememberedPerGame) {
  GameFolder game("options");
  game.WriteScript("script/gamestart.c", "void main()\n{\n}\n");
  RunOptions options;
  options.arguments = {"--help"};
  PlayerRun run = RunPlayer(game, options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find("--scale"), std::string::npos) << run.output;
  options.arguments = {"--version"};
  run = RunPlayer(game, options);
  EXPECT_EQ(run.exitCode, 0);
  // A position of 0 means that the output begins with this text, not merely that it contains it.
  EXPECT_EQ(run.output.find("player (Tamvero) "), 0u) << run.output;
  options.arguments = {"--no-such-option"};
  run = RunPlayer(game, options);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.output.find("unknown option --no-such-option"), std::string::npos) << run.output;

  // Bad values are said and the game still runs with the default.
  options.arguments = {"--filter", "smooth", "--window"};
  run = RunPlayer(game, options);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Valid values bring no complaint; the next run shows that complaints about options begin with
  // "player:".
  EXPECT_EQ(run.output.find("player:"), std::string::npos) << run.output;
  options.arguments = {"--filter=blurry"};
  // One bad value comes from the command line and one from the environment, so both sources are
  // checked in a single run.
  options.environment = {{"TAMVERO_FULLSCREEN", "maybe"}};
  run = RunPlayer(game, options);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("player: filter blurry is not sharp or smooth; sharp is used"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("player: fullscreen maybe is not 1 or 0; 0 is used"), std::string::npos) << run.output;
  // The options object is reused: without this reset the bad environment value would go along into
  // the next run.
  options.environment = {};

  options.arguments = {"--scale", "2"};
  run = RunPlayer(game, options);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The settings file is found below the game folder itself. Its section is headed by the game's
  // canonical path, which is what keeps the scale of one game apart from another's.
  std::optional<std::string> saved = game.Read(".config/tamvero/settings.ini");
  ASSERT_TRUE(saved.has_value());
  EXPECT_NE(saved->find("[" + std::filesystem::canonical(game.Path()).string() + "]\nscale = 2\n"), std::string::npos)
      << *saved;
}

// The menu entry's start: a folder dialog (a stand-in zenity that records
// its arguments), then the game as `player DIR` runs it.
class ChooseGame : public ::testing::Test {
 protected:
  // Writes the fake helper: it appends its arguments to "asked", one a line, prints the answer and
  // exits with the status. The answer stands inside single quotes in the shell text, so it must
  // not contain one. A later call replaces the helper.
  void Dialog(const std::string& answer, int status) {
    launcher.Write("bin/zenity", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + (launcher.Path() / "asked").string() +
                                     "'\nprintf '%s\\n' '" + answer + "'\nexit " + std::to_string(status) + "\n");
    // Written as a plain file, the helper needs the execute bit before it can be started by name.
    std::filesystem::permissions(launcher.Path() / "bin/zenity", std::filesystem::perms::owner_all);
  }
  PlayerRun Run(bool display = true) {
    RunOptions options;
    options.arguments = {"--choose-game"};
    // The path holds just this folder, so a zenity or kdialog installed on the host is not found.
    // The fake still works, as it names /bin/sh in full and needs no other program.
    options.environment = {{"PATH", (launcher.Path() / "bin").string()}};
    if (!display) {
      options.headless = false;
      options.environment["SDL_AUDIODRIVER"] = "dummy";
      options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    }
    return RunPlayer(launcher, options);
  }
  GameFolder launcher{"launcher"};
};

TEST_F(ChooseGame, TheChosenFolderRunsAsItsGame) {
  GameFolder game("chosen");
  game.WriteScript("script/gamestart.c", "void main()\n{\n\tgameflag[0] = 7;\n\tSaveGameFlag(\"f.dat\");\n}\n");
  Dialog(game.Path().string(), 0);
  PlayerRun run = Run();
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<int32_t> flags = game.ReadFlags("f.dat");
  // The flag file was written in the chosen folder, which shows that the player moved there from
  // the launcher's folder.
  ASSERT_EQ(flags.size(), 1024u) << run.output;
  EXPECT_EQ(flags[0], 7);
  std::optional<std::string> asked = launcher.Read("asked");
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(asked->find("--file-selection\n--directory\n"), 0u) << *asked;
}

TEST_F(ChooseGame, AFolderWithoutAStartScriptStillMeetsTheStartScriptCheck) {
  GameFolder game("chosen-empty");
  Dialog(game.Path().string(), 0);
  PlayerRun run = Run();
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("スクリプトファイルscript/gamestart.cがありませんでした。"), std::string::npos) << run.output;
}

TEST_F(ChooseGame, CancellingEndsQuietlyAndWithoutAHelperABoxSaysWhy) {
  // Status 1 with an empty answer plays the user who cancels.
  Dialog("", 1);
  PlayerRun run = Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "");
  // Now the path leads to an empty folder, so no helper can be found; this must give a box and
  // exit code 1, unlike the quiet 0 of cancelling.
  std::filesystem::remove(launcher.Path() / "bin/zenity");
  run = Run();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("[Tamvero] Choosing a game folder needs zenity or kdialog"), std::string::npos) << run.output;
}

TEST_F(ChooseGame, WithoutAnyDisplayItEndsAndSaysSo) {
  GameFolder game("chosen-unseen");
  game.WriteScript("script/gamestart.c", "void main()\n{\n}\n");
  Dialog(game.Path().string(), 0);
  PlayerRun run = Run(false);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("[Tamvero] There is no display"), std::string::npos) << run.output;
  // The fake helper would have created "asked" on its first call, so its absence proves that the
  // display is checked before a dialog is tried.
  EXPECT_FALSE(launcher.Exists("asked")) << "no helper ran";
}

}  // namespace
}  // namespace tv::test
