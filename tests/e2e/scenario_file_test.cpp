// Scenario files read by a game: passages and lines copied into its string
// buffers and saved, compared byte for byte with the file; plain and
// scrambled files alike.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files/scramble.h"
#include "files/shift_jis.h"
#include "tests/support/game_folder.h"

namespace tv::test {
namespace {

// What the game saved: the buffer's text up to its zero.
std::string Saved(const GameFolder& game, const std::string& name) {
  std::string bytes = game.Read(name).value_or("");
  return bytes.substr(0, bytes.find('\0'));
}

TEST(ScenarioFiles, PassagesAndLinesArriveByteForByte) {
  // "表" and "ソ" have a backslash as their second byte; "\x81\x40" is the wide space.
  const std::string hyou = Sjis("表"), so = Sjis("ソ"), wide = Sjis("　");
  const std::string lines[] = {
      "\"" + hyou + "示" + so + "\"",
      "\"first half " + wide,
      "second half\\n\"",
      "a plain line, 'quoted' \"inside\"",
      std::string(255, 'x'),
      "\"END\"",
  };
  std::string file;
  for (const std::string& l : lines) file += l + "\r\n";
  std::string scrambled = std::string(kScrambleTag, kScrambleTagSize) + file;
  Scramble(reinterpret_cast<uint8_t*>(scrambled.data()) + kScrambleTagSize, file.size());

  GameFolder game("scenario");
  game.Write("plain.txt", file);
  game.Write("scrambled.txt", scrambled);
  game.WriteScript("script/gamestart.c", R"(
int n;
void ReadAll(int base)
{
	gameflag[base] = ReadSenarioToString(string[0]);
	SaveFile("p1.bin", string[0], 512);
	gameflag[base + 1] = ReadSenarioToString(string[0]);
	SaveFile("p2.bin", string[0], 512);
	gameflag[base + 2] = ReadLineToString(string[0]);
	SaveFile("l1.bin", string[0], 512);
	gameflag[base + 3] = ReadLineToString(string[0]);
	SaveFile("l2.bin", string[0], 512);
	gameflag[base + 4] = ReadSenarioToString(string[0]);
	gameflag[base + 5] = ReadSenarioToString(string[0]);
}
void main()
{
	gameflag[0] = OpenSenario2("plain.txt");
	ReadAll(1);
	gameflag[10] = OpenSenario2("scrambled.txt");
	ReadAll(11);
	SaveGameFlag("flags.dat");
}
)");
  PlayerRun run = RunPlayer(game);
  std::vector<int32_t> flags = game.ReadFlags("flags.dat");
  ASSERT_EQ(flags.size(), 1024u) << run.output;
  // The second file's reads overwrite the first's: both must give the same bytes.
  for (int base : {0, 10}) {
    SCOPED_TRACE(base);
    EXPECT_EQ(flags[base], 0);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(flags[base + i], 0) << i;
    EXPECT_EQ(flags[base + 5], 1);  // the END line
  }
  EXPECT_EQ(Saved(game, "p1.bin"), hyou + "示" + so);
  EXPECT_EQ(Saved(game, "p2.bin"), "first half " + wide + "\nsecond half\\n");
  EXPECT_EQ(Saved(game, "l1.bin"), lines[3]);
  EXPECT_EQ(Saved(game, "l2.bin"), lines[4]);
}

}  // namespace
}  // namespace tv::test
