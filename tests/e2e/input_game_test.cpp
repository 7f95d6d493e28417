// A game reads the joysticks, the MIDI keyboard and the mouse through the
// real player; headless there is no joystick, no sequencer and no mouse
// layer, and every query says so without harm.
#include <gtest/gtest.h>

#include "tests/support/game_folder.h"

namespace tv::test {
namespace {

TEST(InputGame, TheDeviceBuiltInsAnswerWithNothingAttached) {
  GameFolder game("input-devices");
  game.WriteScript("script/gamestart.c",
                   "int x;\nint y;\nint b;\n"
                   "void main()\n{\n"
                   "\tx = 11;\n\ty = 12;\n\tb = 13;\n"
                   "\tgameflag[0] = KeyInput();\n"
                   "\tgameflag[1] = IsPressJoyKey(4) + 10 * IsPushJoyKey(0);\n"
                   "\tgameflag[2] = SetJoyButtonMax(8);\n"
                   "\tSelectJoyStick(5);\n"
                   "\tgameflag[3] = IsPushJoyKey(0);\n"
                   "\tgameflag[4] = SetJoyButtonMax(8);\n"
                   "\tSelectJoyStick(1);\n"
                   "\tgameflag[5] = IsPressJoyKey(300);\n"
                   "\tgameflag[6] = IsPressMIDIKey(60) + IsPushMIDIKey(255) + GetVelocityMIDIKey(999);\n"
                   "\tgameflag[7] = GetMouseInfo(&x, &y, &b);\n"
                   "\tgameflag[8] = x + y + b;\n"
                   "\tgameflag[9] = SetMouseInfo(1, 2);\n"
                   "\tSaveGameFlag(\"flags.dat\");\n}\n");
  PlayerRun run = RunPlayer(game);
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<int32_t> f = game.ReadFlags("flags.dat");
  ASSERT_EQ(f.size(), 1024u) << run.output;
  EXPECT_EQ(std::vector<int32_t>(f.begin(), f.begin() + 10), (std::vector<int32_t>{0, 0, 0, -1, -1, 0, 0, 1, 36, 1}));
  EXPECT_FALSE(game.Exists("ErrorLog.txt"));
}

}  // namespace
}  // namespace tv::test
