#include <gtest/gtest.h>

#include <unistd.h>

#include "files/file.h"
#include "files/host_file_system.h"
#include "files/paths.h"
#include "files/shift_jis.h"
#include "tests/files/game_folder.h"

namespace tv {
namespace {

using test::GameFolder;

TEST(HostPaths, HostDirectoriesAreOnDriveZ) {
  EXPECT_EQ(SystemPathFromHost("/home/u/game"), "Z:\\home\\u\\game\\");
  EXPECT_EQ(SystemPathFromHost("/"), "Z:\\");
  EXPECT_EQ(SystemNameFromHost("/tmp/QOR1"), "Z:\\tmp\\QOR1");
  // Japanese names become Shift-JIS; what Shift-JIS cannot hold keeps its bytes.
  EXPECT_EQ(SystemPathFromHost("/g/\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF"), "Z:\\g\\" + Sjis("データ") + "\\");
  EXPECT_EQ(SystemPathFromHost("/g/\xF0\x9F\x8E\xAE"), "Z:\\g\\\xF0\x9F\x8E\xAE\\");
  EXPECT_EQ(HostPathFromSystem("Z:\\a\\.\\b\\..\\c"), "/a/c");
  EXPECT_EQ(HostPathFromSystem("Z:\\..\\x"), "/x");
  EXPECT_EQ(HostPathFromSystem("\\\\srv\\share\\x"), "");  // no network shares here
}

TEST(HostPaths, ComponentsAreFoundWithoutRegardToCase) {
  GameFolder game;
  game.Write("Data/Script/Main.C", "x");
  std::string root = game.Path().string();
  EXPECT_EQ(HostPathFromSystem(game.System() + "data\\SCRIPT\\main.c"), root + "/Data/Script/Main.C");
  // A missing component keeps its spelling, and so does all below it.
  EXPECT_EQ(HostPathFromSystem(game.System() + "DATA\\none\\X.bmp"), root + "/Data/none/X.bmp");
  // An exact spelling wins over one that differs only in case.
  game.Write("data/x", "y");
  EXPECT_EQ(HostPathFromSystem(game.System() + "data\\x"), root + "/data/x");
  EXPECT_EQ(HostPathFromSystem(game.System() + "DAta\\Script\\main.c"), root + "/Data/Script/Main.C");
}

TEST(HostPaths, ShiftJisNamesAreTriedAsUtf8ThenAsRawBytes) {
  GameFolder game;
  std::string sjisName = Sjis("画像") + "\\" + Sjis("ソ") + ".bmp";  // "ソ" has the trail byte 0x5C
  game.Write("\xE7\x94\xBB\xE5\x83\x8F/\xE3\x82\xBD.bmp", "utf8");
  CFile f;
  ASSERT_EQ(f.Read(sjisName.c_str()), kReadOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.GetMemory()), f.GetSize()), "utf8");

  // A name copied from Windows as raw bytes, differing in case from the one
  // asked for. The trail byte of "ア" (0x83 0x41) looks like 'A': case
  // folding must leave it alone.
  std::string raw = "\x83\x41x";
  game.Write(std::string("raw/") + "\x83\x41X", "raw");
  ASSERT_EQ(f.Read(("raw\\" + raw).c_str()), kReadOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.GetMemory()), f.GetSize()), "raw");
  EXPECT_EQ(f.Read("raw\\\x83\x61x"), kReadNotFound);  // 0x83 0x61 is another character
}

TEST(HostPaths, CurrentDirectoryStartsAsTheProcessDirectory) {
  GameFolder game;
  std::string saved = HostWorkingDirectory();
  ASSERT_EQ(::chdir(game.Path().c_str()), 0);
  EXPECT_EQ(SystemWorkingDirectory(), game.System());
  // WriteLines takes its name as the operating system would: from the
  // process's directory, whatever the system's own directory is.
  SetCurrentDirectory("Z:\\elsewhere\\");
  CFile f;
  EXPECT_EQ(f.WriteLines("lines.txt", {"a\n", "b"}), 0);
  EXPECT_EQ(game.Read("lines.txt"), "a\r\nb");
  ASSERT_EQ(::chdir(saved.c_str()), 0);
}

}  // namespace
}  // namespace tv
