/*
 * Runs the command-line packing tool as a child process on small sample folders, then checks its
 * exit code, its printed text and the files it leaves. Packed and scrambled results are read back
 * through the engine's own CFile, so the tests cover the agreement between tool and engine and not
 * just the tool by itself. Archives and names that a plain folder would not produce are built by
 * calling WritePack and KindForNames directly.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <random>

#include "files/file.h"
#include "files/shift_jis.h"
#include "tests/files/game_folder.h"
#include "tools/qorpack/pack_writer.h"

namespace tv {
namespace {

using test::GameFolder;

// The arguments reach a shell as they are, so a path must go through Quote first. Standard error
// is merged into the output, which lets a test look for error messages there. A tool that did not
// exit normally gives -1.
int Qorpack(const std::string& arguments, std::string* output = nullptr) {
  std::string command = std::string(QORPACK) + " " + arguments + " 2>&1";
  FILE* p = ::popen(command.c_str(), "r");
  std::string text;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, p)) text.append(buffer, n);
  if (output != nullptr) *output = text;
  // The wait status is not the exit code itself: on Linux an exit with 1 arrives as 256, so it has
  // to be unpacked.
  int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Enough for the shell as long as the path holds no single quote of its own.
std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// An empty file and a failed read both come back as "", so a caller that must tell them apart
// passes result.
std::string Read(const std::string& name, int* result = nullptr) {
  CFile f;
  int r = f.Read(name.c_str());
  if (result != nullptr) *result = r;
  return r == kReadOk ? std::string(reinterpret_cast<char*>(f.GetMemory()), f.GetSize()) : "";
}

struct Folder {
  std::map<std::string, std::string> files;  // host path below the folder -> content
};

// The fixed seed makes the noise the same in each run. Together the files cover text that
// compresses well, bytes that do not, an empty file and a name outside ASCII.
Folder SampleGame() {
  std::mt19937 random(3);
  std::string noise(3000, 0);
  for (char& c : noise) c = static_cast<char>(random());
  std::string text;
  // i % 9 repeats nine lines of 13 bytes each, so the 3900 bytes are mostly repetition.
  for (int i = 0; i < 300; ++i) text += "\"passage " + std::to_string(i % 9) + "\"\r\n";
  return {{{"script/gamestart.c", text},
           {"noise.bin", noise},
           {"empty.txt", ""},
           {"\xE7\x94\xBB\xE5\x83\x8F/\xE3\x82\xBD.bmp", "BMkana"}}};
}

TEST(Qorpack, PackedFoldersReadAsTheyWereLoose) {
  for (const char* kind : {"pack", "ex", "dx"}) {
    GameFolder game;
    Folder sample = SampleGame();
    for (const auto& [path, content] : sample.files) game.Write("data/" + path, content);
    std::string out;
    ASSERT_EQ(Qorpack(std::string("pack -k ") + kind + " " + Quote(game.Path() / "data"), &out), 0) << out;
    std::filesystem::remove_all(game.Path() / "data");
    for (const auto& [path, content] : sample.files) {
      // The engine is asked in Shift_JIS and with mixed separators, such as
      // data\script/gamestart.c.
      std::string name = "data\\" + SjisFromUtf8(path);
      int result = -9;
      EXPECT_EQ(Read(name, &result), content) << kind << " " << path << " " << result;
    }
    ASSERT_EQ(Qorpack("list " + Quote(game.Path() / "data.dat"), &out), 0);
    EXPECT_NE(out.find("script\\gamestart.c"), std::string::npos) << out;
    if (std::string(kind) != "pack") {
      EXPECT_NE(out.find("(lzss)"), std::string::npos) << kind;  // compressed where allowed and useful
      size_t noise = out.find("noise.bin");
      // The cut runs from the name to the end of its line, so any note after the name would make
      // the comparison fail.
      EXPECT_EQ(out.substr(noise, out.find('\n', noise) - noise), "noise.bin");  // stored: code would be longer
    }
    if (std::string(kind) == "pack") {
      EXPECT_EQ(out.find("(lzss)"), std::string::npos);
    }
  }
}

// Without -o, extract unpacks beside the archive into a folder named after it: out.dat goes to
// out/.
TEST(Qorpack, ExtractGivesBackTheFolder) {
  GameFolder game;
  Folder sample = SampleGame();
  for (const auto& [path, content] : sample.files) game.Write("data/" + path, content);
  ASSERT_EQ(Qorpack("pack " + Quote(game.Path() / "data") + " -o " + Quote(game.Path() / "out.dat")), 0);
  ASSERT_EQ(Qorpack("extract " + Quote(game.Path() / "out.dat")), 0);
  for (const auto& [path, content] : sample.files) EXPECT_EQ(game.Read("out/" + path), content) << path;
}

TEST(Qorpack, NamesThatLeaveTheFolderAreNotExtracted) {
  GameFolder game;
  PackResult archive = WritePack(PackKind::kPack, {{"..\\evil.txt", {'x'}}, {"C:\\evil.txt", {'x'}}, {"ok\\fine.txt", {'y'}}});
  ASSERT_TRUE(archive.error.empty());
  game.Write("in/a.dat", archive.bytes);
  std::string out;
  // One refused name makes the exit code 1, but the remaining members are still unpacked.
  EXPECT_EQ(Qorpack("extract -o " + Quote(game.Path() / "in/a") + " " + Quote(game.Path() / "in/a.dat"), &out), 1);
  EXPECT_NE(out.find("unsafe member name"), std::string::npos);
  EXPECT_EQ(game.Read("in/a/ok/fine.txt"), "y");
  // The target is in/a, so ..\evil.txt would have landed here.
  EXPECT_FALSE(game.Has("in/evil.txt"));
  EXPECT_EQ(game.List("in/a"), std::vector<std::string>{"ok"});
}

// 40 bytes are too long for kEx and move the choice to kDx, whose own limit lies between 255 and
// 256 bytes.
TEST(Qorpack, KindsLimitNames) {
  std::string longName(40, 'n');
  EXPECT_EQ(KindForNames({{"short", {}}}), PackKind::kEx);
  EXPECT_EQ(KindForNames({{longName, {}}}), PackKind::kDx);
  EXPECT_FALSE(WritePack(PackKind::kEx, {{longName, {}}}).error.empty());
  EXPECT_FALSE(WritePack(PackKind::kDx, {{std::string(256, 'n'), {}}}).error.empty());
  EXPECT_TRUE(WritePack(PackKind::kDx, {{std::string(255, 'n'), {}}}).error.empty());
}

TEST(Qorpack, ScrambledFilesReadPlainInTheEngine) {
  GameFolder game;
  game.Write("s.txt", "secret");
  ASSERT_EQ(Qorpack("scramble " + Quote(game.Path() / "s.txt") + " " + Quote(game.Path() / "t.txt")), 0);
  EXPECT_EQ(game.Read("t.txt").substr(0, 4), "QPK1");
  EXPECT_EQ(Read("t.txt"), "secret");
  // With one path the tool works in place. Exit code 1 means the file was already in the wanted
  // state, 2 an unknown command.
  EXPECT_EQ(Qorpack("scramble " + Quote(game.Path() / "t.txt")), 1);  // already scrambled
  ASSERT_EQ(Qorpack("unscramble " + Quote(game.Path() / "t.txt")), 0);
  EXPECT_EQ(game.Read("t.txt"), "secret");
  EXPECT_EQ(Qorpack("unscramble " + Quote(game.Path() / "t.txt")), 1);
  EXPECT_EQ(Qorpack("bogus"), 2);
}

}  // namespace
}  // namespace tv
