#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "files/archive_search.h"
#include "files/file.h"
#include "files/lzss.h"
#include "files/paths.h"
#include "files/scramble.h"
#include "files/shift_jis.h"
#include "tests/files/game_folder.h"

namespace tv {
namespace {

using test::GameFolder;

// Archives built byte by byte, as any other program would write them.
struct Member {
  std::string name;
  std::string stored;
  uint32_t size = 0;  // expanded; 0 means the size of `stored`
};

void Le32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

std::string Archive(std::string_view magic, const std::vector<Member>& members, uint32_t count = ~0u) {
  bool wide = magic == "qorupkDx";
  bool storedField = magic != "qorupack";
  size_t nameSize = wide ? 256 : 32;
  size_t entrySize = nameSize + (storedField ? 12 : 8);
  std::string out(magic);
  Le32(out, count == ~0u ? static_cast<uint32_t>(members.size()) : count);
  uint32_t offset = static_cast<uint32_t>(12 + entrySize * members.size());
  for (const Member& m : members) {
    std::string name = m.name;
    name.resize(nameSize, '\0');
    out += name;
    Le32(out, offset);
    Le32(out, m.size != 0 ? m.size : static_cast<uint32_t>(m.stored.size()));
    if (storedField) Le32(out, static_cast<uint32_t>(m.stored.size()));
    offset += static_cast<uint32_t>(m.stored.size());
  }
  for (const Member& m : members) out += m.stored;
  return out;
}

std::string Text(CFile& f) { return std::string(reinterpret_cast<char*>(f.GetMemory()), f.GetSize()); }

std::string ReadText(const char* name, int* result = nullptr) {
  CFile f;
  int r = f.Read(name);
  if (result != nullptr) *result = r;
  return r == kReadOk ? Text(f) : "<" + std::to_string(r) + ">";
}

TEST(Archives, EachKindIsRead) {
  GameFolder game;
  std::string lzss = std::string("\xFF", 1) + "abcdefgh";  // eight literals
  std::string longName(200, 'n');
  game.Write("a.dat", Archive("qorupack", {{"one.txt", "first"}}));
  game.Write("b.dat", Archive("qorupkEx", {{"raw.txt", "same size"}, {"packed.txt", lzss, 8}}));
  game.Write("c.dat", Archive("qorupkDx", {{"deep\\" + longName, lzss, 8}}));
  EXPECT_EQ(ReadText("a\\one.txt"), "first");  // the count follows the 8 magic bytes with no zero between
  EXPECT_EQ(ReadText("b\\raw.txt"), "same size");
  EXPECT_EQ(ReadText("b\\packed.txt"), "abcdefgh");
  EXPECT_EQ(ReadText(("c\\deep\\" + longName).c_str()), "abcdefgh");
  EXPECT_EQ(ReadText("b\\none.txt"), "<1>");

  CFile f;
  ASSERT_EQ(f.Read("b\\packed.txt"), kReadOk);
  EXPECT_EQ(f.GetMemory()[8], 0);
}

TEST(Archives, SearchGoesUpOneDirectoryAtATime) {
  GameFolder game;
  // Each level holds the member under the name it is asked by there.
  game.Write("g/a/b.dat", Archive("qorupack", {{"other.bmp", "-"}}));
  game.Write("g/a.dat", Archive("qorupack", {{"b\\x.bmp", "from a.dat"}, {"b\\x.bmp", "second entry"}}));
  game.Write("g.dat", Archive("qorupack", {{"a\\b\\x.bmp", "from g.dat"}, {"a\\b\\y.bmp", "y from g.dat"}}));
  EXPECT_EQ(ReadText("g\\a\\b\\x.bmp"), "from a.dat");
  EXPECT_EQ(ReadText("g\\a\\b\\y.bmp"), "y from g.dat");
  game.Write("g/a/b/x.bmp", "plain");
  EXPECT_EQ(ReadText("g\\a\\b\\x.bmp"), "plain");  // a plain file wins

  // The archive of the drive root is never asked: with the current
  // directory at the root, Z:\g.dat would be it.
  std::string root = game.System();
  SetCurrentDirectory("Z:\\");
  EXPECT_EQ(ReadText((root + "g\\a\\b\\y.bmp").c_str()), "y from g.dat");
  EXPECT_EQ(ReadText("\\\\srv\\share\\x"), "<1>");
}

TEST(Archives, UnknownOrBrokenArchivesArePassedOver) {
  GameFolder game;
  game.Write("g.dat", Archive("qorupkEx", {{"a\\x.txt", "found"}, {"a\\late.txt", "late"}}));
  game.Write("g/a.dat", Archive("qoruPACK", {{"x.txt", "unknown magic"}}));
  EXPECT_EQ(ReadText("g\\a\\x.txt"), "found");
  // One stray byte after the magic: it becomes part of the count, and the
  // entries read one byte off hold no such member.
  game.Write("g/a.dat", "qorupackX" + Archive("qorupack", {{"x.txt", "shifted"}}).substr(8));
  EXPECT_EQ(ReadText("g\\a\\x.txt"), "found");
  // A directory that ends early holds the entries that are whole.
  std::string shortDir = Archive("qorupack", {{"x.txt", "early"}, {"late.txt", "lost"}}, 2).substr(0, 12 + 40 + 20);
  game.Write("g/a.dat", shortDir);
  EXPECT_EQ(ReadText("g\\a\\late.txt"), "late");
  game.Write("g/a.dat", "qoru");
  EXPECT_EQ(ReadText("g\\a\\x.txt"), "found");
  game.Write("g/a.dat", "qorupack\x01");
  EXPECT_EQ(ReadText("g\\a\\x.txt"), "found");
}

TEST(Archives, MemberNamesIgnoreAsciiCaseOnly) {
  GameFolder game;
  std::string so = Sjis("ソ");  // 0x83 0x5C
  std::string a = Sjis("ア");   // 0x83 0x41: the trail byte is 'A'
  game.Write("G.DAT", Archive("qorupack", {{"Script\\Main.C", "main"}, {so + "\\" + a + "B.txt", "kana"}}));
  EXPECT_EQ(ReadText("g\\script\\MAIN.c"), "main");
  EXPECT_EQ(ReadText(("g\\" + so + "\\" + a + "b.TXT").c_str()), "kana");
  EXPECT_EQ(ReadText(("g\\" + so + "\\\x83\x61" + "b.txt").c_str()), "<1>");
}

TEST(Archives, BrokenMembersAreReadErrors) {
  GameFolder game;
  std::string shortCode = std::string("\xFF", 1) + "abc";  // promises 8 bytes, holds 3
  std::string truncated = Archive("qorupack", {{"cut.txt", "0123456789"}});
  truncated.resize(truncated.size() - 5);
  game.Write("g.dat", Archive("qorupkEx", {{"short.txt", shortCode, 8}, {"huge.txt", "x", 0xFFFFFFF0u}}));
  game.Write("h.dat", truncated);
  int result = 0;
  ReadText("g\\short.txt", &result);
  EXPECT_EQ(result, kReadFailed);
  ReadText("g\\huge.txt", &result);
  EXPECT_EQ(result, kReadFailed);
  ReadText("h\\cut.txt", &result);
  EXPECT_EQ(result, kReadFailed);
}

TEST(Archives, MembersMayBeScrambled) {
  GameFolder game;
  std::string scrambled(kScrambleTag, kScrambleTagSize);
  for (char c : std::string("hidden")) scrambled += static_cast<char>(ScrambleByte(static_cast<uint8_t>(c)));
  std::vector<uint8_t> raw(scrambled.begin(), scrambled.end());
  std::vector<uint8_t> code = LzssCompress(raw);
  game.Write("g.dat", Archive("qorupkEx", {{"s.txt", std::string(code.begin(), code.end()), static_cast<uint32_t>(raw.size())},
                                         {"empty.txt", "QPK1"}}));
  EXPECT_EQ(ReadText("g\\s.txt"), "hidden");
  EXPECT_EQ(ReadText("g\\empty.txt"), "");
}

TEST(Archives, ARewrittenArchiveIsReadAgain) {
  GameFolder game;
  game.Write("g.dat", Archive("qorupack", {{"x.txt", "one"}}));
  EXPECT_EQ(ReadText("g\\x.txt"), "one");
  // Same size, new content: the cached directory must not be used.
  game.Write("g.dat.new", Archive("qorupack", {{"y.txt", "two"}}));
  std::filesystem::rename(game.Path() / "g.dat.new", game.Path() / "g.dat");
  EXPECT_EQ(ReadText("g\\x.txt"), "<1>");
  EXPECT_EQ(ReadText("g\\y.txt"), "two");
  EXPECT_EQ(ReadText("g\\x.txt"), "<1>");
}

TEST(Archives, TemporaryFilesHoldArchiveContentUntilClose) {
  GameFolder game;
  game.Write("g.dat", Archive("qorupack", {{"song.mid", "MThd"}}));
  game.Write("plain.txt", "plain");
  CFile f;
  EXPECT_EQ(f.CreateTemporary(), 1);
  ASSERT_EQ(f.Read("g\\song.mid"), kReadOk);
  ASSERT_EQ(f.CreateTemporary(), 0);
  EXPECT_EQ(f.GetMemory(), nullptr);
  std::string host = HostPathFromSystem(MakeFullPath(f.GetName()));
  EXPECT_EQ(std::filesystem::path(host).filename().string().substr(0, 3), "QOR");
  EXPECT_EQ(std::filesystem::path(host).parent_path(), std::filesystem::path(HostTemporaryDirectory()));
  ASSERT_TRUE(std::filesystem::exists(host));
  {
    CFile check;
    ASSERT_EQ(check.Read(f.GetName().c_str()), kReadOk);
    EXPECT_EQ(Text(check), "MThd");
  }
  // The next read deletes the temporary file and nothing else.
  EXPECT_EQ(f.Read("plain.txt"), kReadOk);
  EXPECT_FALSE(std::filesystem::exists(host));
  EXPECT_TRUE(game.Has("plain.txt"));

  // A plain file is already on disk: the object only lets go of it.
  ASSERT_EQ(f.CreateTemporary(), 0);
  EXPECT_EQ(f.GetName(), "plain.txt");
  f.Close();
  EXPECT_TRUE(game.Has("plain.txt"));
}

TEST(Archives, SearchWithoutTheCacheFindsTheSame) {
  GameFolder game;
  game.Write("g.dat", Archive("qorupkEx", {{"a\\x.txt", "x"}}));
  std::optional<ArchiveHit> hit = FindInArchives(game.System() + "g\\A\\X.TXT", nullptr);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->entry.name, "a\\x.txt");
  EXPECT_EQ(hit->entry.offset, 12u + 44u);
  HostClose(hit->fd);
}

}  // namespace
}  // namespace tv
