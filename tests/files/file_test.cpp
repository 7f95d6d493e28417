/*
 * Drives CFile through real files in a fresh folder and checks result codes, held bytes and what
 * ends up on disk. A successful Read replaces what the object held and puts the cursor back at the
 * start; ReadLine, ReadQuotedString and ReadData then move that cursor forward, so the order of
 * calls within a test matters. The write tests check that a file is replaced whole or left as it
 * was. The stream test covers Open, which works through a stdio stream instead of held memory.
 */
#include "files/file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cstring>

#include "files/scramble.h"
#include "language/script_memory.h"
#include "tests/files/game_folder.h"

namespace tv {
namespace {

using test::GameFolder;

std::string Data(CFile& f) { return std::string(reinterpret_cast<char*>(f.GetMemory()), f.GetSize()); }

// Builds the on-disk form of a scrambled file: the tag as it is, then each content byte passed
// through ScrambleByte. It serves both as input for reads and as the expected result of Encode and
// Save.
std::string ScrambledFile(std::string_view content) {
  std::string out(kScrambleTag, kScrambleTagSize);
  for (char c : content) out += static_cast<char>(ScrambleByte(static_cast<uint8_t>(c)));
  return out;
}

TEST(FileRead, ReadsWholeFilesWithATerminatingZero) {
  GameFolder game;
  game.Write("empty.txt", "");
  game.Write("a/b.txt", "hello");
  CFile f;
  ASSERT_EQ(f.Read("empty.txt"), kReadOk);
  EXPECT_EQ(f.GetSize(), 0u);
  ASSERT_NE(f.GetMemory(), nullptr);
  // Even an empty file yields a buffer, holding just the terminating zero, which GetSize does not
  // count.
  EXPECT_EQ(f.GetMemory()[0], 0);

  ASSERT_EQ(f.Read("a\\b.txt"), kReadOk);
  EXPECT_EQ(Data(f), "hello");
  EXPECT_EQ(f.GetMemory()[5], 0);
  EXPECT_EQ(f.GetName(), "a\\b.txt");
  EXPECT_EQ(f.GetPureFileName(), "b.txt");
  EXPECT_EQ(f.GetSuffix(), "txt");

  EXPECT_EQ(f.Read(""), kReadEmptyName);
  EXPECT_EQ(f.Read("missing.txt"), kReadNotFound);
  EXPECT_EQ(f.GetMemory(), nullptr);  // a failed read leaves the object closed
  EXPECT_EQ(f.Read("a"), kReadNotFound);  // a directory is no file
}

TEST(FileRead, NamesWithoutADirectoryOrSuffix) {
  CFile f;
  // The result is not checked: the name accessors answer from the name asked for, even when
  // nothing could be read.
  f.Read("x\\\x83\x5C");  // the trail byte 0x5C is no separator
  EXPECT_EQ(f.GetPureFileName(), "\x83\x5C");
  EXPECT_EQ(f.GetSuffix(), "");
  // The only dot belongs to the directory, so it must not start a suffix. A forward slash
  // separates as well.
  f.Read("dir.d/name");
  EXPECT_EQ(f.GetSuffix(), "");
  EXPECT_EQ(f.GetPureFileName(), "name");
}

TEST(FileRead, ScrambledDataIsUnscrambledBehindItsTag) {
  GameFolder game;
  game.Write("s.txt", ScrambledFile("secret\r\nline"));
  game.Write("tag.txt", "QPK1");
  CFile f;
  ASSERT_EQ(f.Read("s.txt"), kReadOk);
  // 6 bytes of "secret", 2 of CR LF and 4 of "line"; the tag is not counted.
  EXPECT_EQ(f.GetSize(), 12u);
  EXPECT_EQ(Data(f), "secret\r\nline");
  std::string line;
  EXPECT_EQ(f.ReadLine(line), 0);
  EXPECT_EQ(line, "secret");

  ASSERT_EQ(f.Read("tag.txt"), kReadOk);
  EXPECT_EQ(f.GetSize(), 0u);
  EXPECT_EQ(f.ReadLine(line), 1);
}

TEST(FileRead, LinesEndOnlyAtCrLf) {
  GameFolder game;
  game.Write("lines.txt", "a\r\nb\nc\rd\r\n\r\nlast");
  CFile f;
  ASSERT_EQ(f.Read("lines.txt"), kReadOk);
  std::vector<std::string> lines;
  std::string line;
  while (f.ReadLine(line) == 0) lines.push_back(line);
  // A lone LF or CR stays inside its line, two CR LF pairs in a row give an empty line, and a last
  // line without CR LF still counts.
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b\nc\rd", "", "last"}));
  EXPECT_EQ(f.ReadLine(line), 1);

  CFile none;
  EXPECT_EQ(none.ReadLine(line), 3);
  char buffer[4];
  EXPECT_EQ(none.ReadLine(buffer, 4), 3);
}

TEST(FileRead, LinesIntoABufferStopWhenItIsFull) {
  GameFolder game;
  game.Write("lines.txt", "abc\r\nabcdef\r\n");
  CFile f;
  ASSERT_EQ(f.Read("lines.txt"), kReadOk);
  char buffer[4];
  // A buffer of 1 has room for the terminator alone. Nothing is consumed, so the next call still
  // gets "abc" from its first byte.
  EXPECT_EQ(f.ReadLine(buffer, 1), 2);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(f.ReadLine(buffer, 4), 0);  // three bytes fit exactly
  EXPECT_STREQ(buffer, "abc");
  // Result 2 means the line goes on: "abc" is delivered, the cursor stays before "def", and the
  // next call picks up there.
  EXPECT_EQ(f.ReadLine(buffer, 4), 2);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(f.ReadLine(buffer, 4), 0);  // the rest of the line
  EXPECT_STREQ(buffer, "def");
  // The final CR LF ends a line but does not begin an empty one.
  EXPECT_EQ(f.ReadLine(buffer, 4), 1);
}

TEST(FileRead, QuotedPassagesSpanLinesUpToEnd) {
  GameFolder game;
  game.Write("s.txt", "\"abc\"\r\n\"one\r\ntwo\"\r\n\"\r\nx\"\r\n\"END\"\r\n\"after\"\r\n");
  CFile f;
  ASSERT_EQ(f.Read("s.txt"), kReadOk);
  char out[64];
  EXPECT_EQ(f.ReadQuotedString(out, 512), 0);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(f.ReadQuotedString(out, 512), 0);
  // A CR LF inside a passage comes out as a single LF.
  EXPECT_STREQ(out, "one\ntwo");
  EXPECT_EQ(f.ReadQuotedString(out, 512), 0);
  EXPECT_STREQ(out, "\nx");
  EXPECT_EQ(f.ReadQuotedString(out, 512), 1);  // "END"

  // A line longer than 255 bytes ends the reading; so does the end of data
  // inside a passage.
  game.Write("long.txt", "\"" + std::string(300, 'x') + "\"\r\n");
  ASSERT_EQ(f.Read("long.txt"), kReadOk);
  EXPECT_EQ(f.ReadQuotedString(out, 512), 1);
  game.Write("open.txt", "\"never closed\r\n");
  ASSERT_EQ(f.Read("open.txt"), kReadOk);
  EXPECT_EQ(f.ReadQuotedString(out, 512), 1);

  // A passage longer than the caller's buffer is cut, not overrun, and never
  // inside a double-byte character.
  game.Write("cut.txt", "\"ab\x82\xA0z\"\r\n\"next\"\r\n");
  ASSERT_EQ(f.Read("cut.txt"), kReadOk);
  char small[4];
  // With 4 bytes, "ab" and the terminator leave one free, too few for the pair 0x82 0xA0. The cut
  // still returns 0, and the rest of the passage is skipped, so the next call starts at "next".
  EXPECT_EQ(f.ReadQuotedString(small, 512, sizeof small), 0);
  EXPECT_STREQ(small, "ab");
  EXPECT_EQ(f.ReadQuotedString(out, 512), 0);
  EXPECT_STREQ(out, "next");
}

TEST(FileRead, DataIsCopiedFromTheCursor) {
  GameFolder game;
  game.Write("d.bin", "0123456789");
  CFile f;
  char buffer[8];
  EXPECT_EQ(f.ReadData(buffer, 1), 2);
  ASSERT_EQ(f.Read("d.bin"), kReadOk);
  EXPECT_EQ(f.ReadData(buffer, 4), 0);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  // Filling the buffer with 'x' first proves that the two zeros after "456789" are really written.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(f.ReadData(buffer, 8), 0);  // more than remains: the rest is zeros
  EXPECT_EQ(std::string(buffer, 8), std::string("456789\0\0", 8));
  // A partly filled read succeeds; only a read that starts at the end of the data returns 1.
  EXPECT_EQ(f.ReadData(buffer, 1), 1);
  EXPECT_EQ(f.ResetReadPointer(), f.GetMemory());
  EXPECT_EQ(f.ReadData(buffer, 1), 0);
  EXPECT_EQ(buffer[0], '0');
}

// A name of the form "!address,size", both in hex, stands for a block of script memory. CFile
// borrows that block, so the test allocates and frees it itself.
TEST(FileRead, MemoryNamesReadOnlyScriptMemory) {
  ScriptMemory& memory = ScriptMemory::Instance();
  Addr block = memory.Allocate(16);
  // Seven bytes include the literal's zero; the name below gives 6, the size of the text alone.
  std::memcpy(HostPtr(block), "ab\r\ncd", 7);
  char name[32];
  std::snprintf(name, sizeof name, "!%x,%x", block, 6u);
  CFile f;
  ASSERT_EQ(f.Read(name), kReadOk);
  EXPECT_EQ(f.GetMemory(), HostPtr(block));  // nothing is copied
  EXPECT_EQ(f.GetSize(), 6u);
  std::string line;
  EXPECT_EQ(f.ReadLine(line), 0);
  EXPECT_EQ(line, "ab");
  // A service that wants a file on disk gets the block's bytes in one.
  ASSERT_EQ(f.CreateTemporary(), 0);
  EXPECT_EQ(f.GetMemory(), nullptr);
  CFile copy;
  ASSERT_EQ(copy.Read(f.GetName().c_str()), kReadOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(copy.GetMemory()), copy.GetSize()), "ab\r\ncd");
  f.Close();
  // Close deleted the temporary file, yet the object still gives its name.
  EXPECT_EQ(copy.Read(f.GetName().c_str()), kReadNotFound);
  EXPECT_EQ(std::memcmp(HostPtr(block), "ab", 2), 0);  // a borrowed block is not freed

  EXPECT_EQ(f.Read("!zz"), kReadBadMemoryName);
  EXPECT_EQ(f.Read("!10"), kReadBadMemoryName);
  std::snprintf(name, sizeof name, "!%x,%x", block, 0x100000u);  // runs off the block's pages
  EXPECT_EQ(f.Read(name), kReadBadMemoryName);
  EXPECT_EQ(f.Read("!1f00,10"), kReadBadMemoryName);  // not script memory
  // 0xFFFFFFFF + 2 wraps round to 1 in 32 bits; such a range must be refused too.
  std::snprintf(name, sizeof name, "!ffffffff,%x", 2u);
  EXPECT_EQ(f.Read(name), kReadBadMemoryName);
  memory.Free(block);
}

TEST(FileWrite, ReplacesFilesWhole) {
  GameFolder game;
  game.Write("save/flag.dat", "old contents");
  ::chmod((game.Path() / "save/flag.dat").c_str(), 0640);
  CFile f;
  EXPECT_EQ(f.Write("save\\flag.dat", "new", 3), 0);
  EXPECT_EQ(game.Read("save/flag.dat"), "new");
  struct stat st;
  ASSERT_EQ(::stat((game.Path() / "save/flag.dat").c_str(), &st), 0);
  // The replaced file keeps the permissions of the old one, here 0640, not the defaults of a new
  // file.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(game.List("save"), std::vector<std::string>{"flag.dat"});  // nothing left beside it

  EXPECT_EQ(f.Write("SAVE\\FLAG.DAT", "again", 5), 0);  // the file as it is spelled on disk
  EXPECT_EQ(game.Read("save/flag.dat"), "again");
  // A missing directory is not created.
  EXPECT_EQ(f.Write("none\\x.dat", "x", 1), 1);
  EXPECT_EQ(f.Write("save", "x", 1), 1);  // a directory is not replaced
  // A null pointer is accepted with size 0 and makes an empty file.
  EXPECT_EQ(f.Write("empty.dat", nullptr, 0), 0);
  EXPECT_EQ(game.Read("empty.dat"), "");

  std::vector<uint8_t> bytes{1, 2, 3};
  EXPECT_EQ(f.WriteFromVector("v.bin", bytes), 0);
  std::vector<uint8_t> back;
  EXPECT_EQ(f.ReadToVector("v.bin", back), kReadOk);
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(f.DeleteFile("v.bin"), 0);
  EXPECT_EQ(f.DeleteFile("v.bin"), 1);
  EXPECT_EQ(f.DeleteFile(""), -1);
}

TEST(FileWrite, AFailedWriteKeepsTheOldFile) {
  GameFolder game;
  game.Write("flag.dat", "old contents");
  // A disk that fills up in the middle: the file size limit makes the write
  // fail part way, as a full disk would.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // Only the soft limit is lowered, so the process may raise it again afterwards. The 100000 bytes
  // below run into it after 4096.
  rlimit tight = saved;
  tight.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  std::vector<uint8_t> big(100000, 'x');
  CFile f;
  // The result is kept and checked later, because the limit holds for the whole process and must
  // be lifted before anything else writes.
  int result = f.WriteFromVector("flag.dat", big);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(game.Read("flag.dat"), "old contents");
  // The partly written data must not stay behind under another name either.
  EXPECT_EQ(game.List(), std::vector<std::string>{"flag.dat"});
}

TEST(FileWrite, EncodedDataSavesAsAScrambledFile) {
  GameFolder game;
  game.Write("plain.txt", "text");
  CFile f;
  EXPECT_EQ(f.Encode(), 1);  // nothing held
  ASSERT_EQ(f.Read("plain.txt"), kReadOk);
  EXPECT_EQ(f.Encode(), 0);
  EXPECT_EQ(f.Encode(), 1);  // already begins with the tag
  EXPECT_EQ(f.Save("secret.txt"), 0);
  EXPECT_EQ(game.Read("secret.txt"), ScrambledFile("text"));
  ASSERT_EQ(f.Read("secret.txt"), kReadOk);
  EXPECT_EQ(Data(f), "text");
  // The held bytes are plain "text" by now, so this refusal depends on how the file was read, not
  // on a tag in the data.
  EXPECT_EQ(f.Encode(), 1);  // read scrambled
}

TEST(FileStream, TextModeWritesCrLf) {
  GameFolder game;
  CFile f;
  ASSERT_EQ(f.Open("log.txt", "w"), 0);
  // Open stores the full path, whereas Read keeps the name as it was given.
  EXPECT_EQ(f.GetName(), game.System() + "log.txt");
  EXPECT_EQ(f.WriteString("one\ntwo\n"), 0);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(game.Read("log.txt"), "one\r\ntwo\r\n");
  EXPECT_EQ(f.WriteString("x"), -1);

  ASSERT_EQ(f.Open("log.txt", "rt"), 0);
  char buffer[32] = {};
  ASSERT_NE(std::fgets(buffer, sizeof buffer, f.GetStream()), nullptr);
  // Reading in text mode turns CR LF back into LF.
  EXPECT_STREQ(buffer, "one\n");
  f.Close();

  ASSERT_EQ(f.Open("bin.txt", "wb"), 0);
  f.WriteString("a\n");
  f.Close();
  EXPECT_EQ(game.Read("bin.txt"), "a\n");
  EXPECT_EQ(f.Open("none\\x.txt", "r"), 1);
}

}  // namespace
}  // namespace tv
