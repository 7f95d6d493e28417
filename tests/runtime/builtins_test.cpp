// The core built-ins, called the way compiled code calls them: argument
// words and texts in script memory.
#include <gtest/gtest.h>

#include <set>

#include "files/shift_jis.h"
#include "base/error_log.h"
#include "runtime/core_builtins.h"
#include "tests/runtime/game_folder.h"
#include "tests/runtime/script_words.h"

namespace tv::test {
namespace {

using namespace tv::builtin;

// The result is n minus the characters copied, a double-byte pair counting as one: three kana are
// six bytes but three characters, so n = 5 gives 5 - 3 = 2.
TEST(TextBuiltins, StrncpyCountsDoubleByteCharactersAsOne) {
  const std::string kana = Sjis("あいう");  // three double-byte characters
  const struct {
    std::string text;
    int32_t n;
    std::string copied;
    int32_t result;
  } cases[] = {
      {kana, 2, kana.substr(0, 4), 0},
      {kana, 5, kana, 2},                  // shorter than n: n minus its characters
      {"ab" + kana, 3, "ab" + kana.substr(0, 2), 0},
      {std::string("\x81", 1), 4, std::string("\x81", 1), 3},  // a lead byte at the end
      {std::string("\xA0") + "x", 1, std::string("\xA0") + "x", 0},  // 0xA0 leads a pair here
      {"abc", 0, "", 0},
  };
  for (const auto& c : cases) {
    ScriptBlock buffer(64), text(c.text);
    // The Z fill means the copy only compares equal if Strncpy writes its own terminator. With n =
    // 0 that terminator has to land on byte 0.
    std::memset(buffer.bytes(), 'Z', 64);
    Words args{buffer.word(), text.word(), c.n};
    EXPECT_EQ(Strncpy(args), c.result) << c.n;
    EXPECT_EQ(std::string(buffer.bytes()), c.copied) << c.n;
  }
}

TEST(TextBuiltins, CopyAndAppendReturnTheBuffer) {
  ScriptBlock buffer(32), hello("hello"), world(" world");
  EXPECT_EQ(Strcpy(Words{buffer.word(), hello.word()}), buffer.word());
  EXPECT_EQ(Strcat(Words{buffer.word(), world.word()}), buffer.word());
  EXPECT_EQ(buffer.text(), "hello world");
  // Overlapping copies move, not smear.
  EXPECT_EQ(Strcpy(Words{buffer.word(), buffer.word() + 6}), buffer.word());
  // The source began at byte 6, just after "hello ", so both texts share one block and the copy
  // moves six bytes down, terminator included.
  EXPECT_EQ(buffer.text(), "world");
}

TEST(TextBuiltins, WildAddressesAreRefusedAndLogged) {
  ScriptBlock text("abc"), small(2);
  EXPECT_EQ(Strcpy(Words{kWildAddress, text.word()}), 0);
  // The two-byte destination is a real block here, so it is the source address that causes the
  // refusal.
  EXPECT_EQ(Strcpy(Words{small.word(), kWildAddress}), 0);
  EXPECT_NE(LastError().find("strcpy"), std::string::npos);
  EXPECT_EQ(Strcat(Words{kWildAddress, text.word()}), 0);
  // A refused Strncpy still answers by the same rule: nothing was copied, so the whole count of 2
  // is left over. Strcpy and Strcat answer 0 in place of the buffer's address.
  EXPECT_EQ(Strncpy(Words{kWildAddress, text.word(), 2}), 2);
  EXPECT_EQ(Sprintf(Words{kWildAddress, text.word()}), 1);
  EXPECT_EQ(InnerLogMes(Words{kWildAddress}), 1);
  EXPECT_EQ(GetCurrentDirectory(Words{kWildAddress}), 1);
}

// Values are taken one 32-bit word at a time. %lld takes two, low word first, so 1 and 1 give 1 +
// 4294967296 = 4294967297, and %hd keeps the low 16 bits, so 65537 prints as 1. A * takes its
// width or precision from the words too, before the value. %f, %e and %n use up no word here,
// which is why the 9 is still there for the final %d.
TEST(TextBuiltins, SprintfFormatsIntegersAndTextsOnly) {
  ScriptBlock name("Tam"), kana(Sjis("かな"));
  const struct {
    const char* format;
    std::vector<int32_t> values;
    std::string expected;
  } cases[] = {
      {"%d/%i/%u", {-5, 7, -1}, "-5/7/4294967295"},
      {"%05d|%-4d|%+d", {42, 7, 3}, "00042|7   |+3"},
      {"%x %X %08x %#x %o", {255, 255, 48879, 16, 8}, "ff FF 0000beef 0x10 10"},
      {"%*d|%-*d|%.*d", {4, 1, 3, 2, 3, 5}, "   1|2  |005"},
      {"%c%c", {'o', 'k'}, "ok"},
      {"%s=%3s|%.2s|%-5s|", {name.word(), name.word(), name.word(), name.word()}, "Tam=Tam|Ta|Tam  |"},
      {"%s", {kana.word()}, Sjis("かな")},
      {"%s", {0}, "(null)"},
      {"100%% %hd %lld", {65537, 1, 1}, "100% 1 4294967297"},
      {"%f %e %n%d", {9}, "%f %e 9"},  // no floating point, and %n writes nothing
      {"%p", {0x1234}, "00001234"},
      {"end %", {}, "end %"},
  };
  for (const auto& c : cases) {
    ScriptBlock buffer(64), format(c.format);
    std::vector<int32_t> words{buffer.word(), format.word()};
    words.insert(words.end(), c.values.begin(), c.values.end());
    // The number of values differs from row to row, so the call is laid out by hand in script
    // memory: buffer, format, then the values, four bytes each, with 16 spare bytes behind them.
    ScriptBlock argWords(static_cast<uint32_t>(4 * words.size() + 16));
    for (size_t i = 0; i < words.size(); ++i) StoreWord(argWords.at() + 4 * static_cast<uint32_t>(i), words[i]);
    EXPECT_EQ(Sprintf(reinterpret_cast<int32_t*>(argWords.bytes())), 0) << c.format;
    EXPECT_EQ(std::string(buffer.bytes()), c.expected) << c.format;
  }
}

// %2000d pads the 1 to 2000 characters, far past the limit. The output is cut to 1023 characters
// with the terminator at index 1023, so index 1024 is the first byte that must keep its Z.
TEST(TextBuiltins, SprintfStopsAt1024BytesAndChecksTextValues) {
  ScriptBlock buffer(4096), format("%2000d|%s");
  std::memset(buffer.bytes(), 'Z', 4096);
  EXPECT_EQ(Sprintf(Words{buffer.word(), format.word(), 1, kWildAddress}), 0);
  EXPECT_EQ(std::string(buffer.bytes()).size(), 1023u);
  EXPECT_EQ(buffer.bytes()[1024], 'Z') << "nothing past the terminator";

  ScriptBlock shown(64), wild("%s!");
  // An unreadable %s value does not fail the call. It prints as "(null)", as a zero word does, and
  // is logged; only the wild destination below makes the result 1.
  EXPECT_EQ(Sprintf(Words{shown.word(), wild.word(), kWildAddress}), 0);
  EXPECT_EQ(shown.text(), "(null)!");
  EXPECT_NE(LastError().find("sprintf"), std::string::npos);
  EXPECT_EQ(Sprintf(Words{kWildAddress, wild.word(), 0}), 1);
}

TEST(TextBuiltins, LogOutputGoesToLastError) {
  InnerLog(Words{5});
  // The log line is held in Shift-JIS, so it is converted before being compared with the literal.
  EXPECT_EQ(Utf8FromSjis(LastError()), "スクリプトから 5 が出力されました");
  ScriptBlock text(Sjis("ログ"));
  InnerLogMes(Words{text.word()});
  EXPECT_EQ(Utf8FromSjis(LastError()), "スクリプトから ログ が出力されました");
  // A long text is cut to the 256-byte buffer at a character boundary.
  std::string many;
  for (int i = 0; i < 200; ++i) many += Sjis("あ");
  ScriptBlock big(many);
  InnerLogMes(Words{big.word()});
  // The limit covers the whole message, prefix included: seven kana and a space make 15 bytes, and
  // 120 of the 200 characters add 240, which gives 255 and leaves one byte for the terminator.
  EXPECT_EQ(LastError().size(), 255u);
}

TEST(Rand, StaysWithinTheModulusOfEitherSign) {
  SeedRandom(12345);
  std::set<int32_t> seen;
  for (int i = 0; i < 600; ++i) {
    int32_t v = Rand(Words{6});
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 5);
    seen.insert(v);
    // A negative modulus gives the same range as its absolute value, so -6 also yields 0 to 5.
    int32_t w = Rand(Words{-6});
    ASSERT_GE(w, 0);
    ASSERT_LE(w, 5);
  }
  EXPECT_EQ(seen.size(), 6u);
  // A zero modulus has to be caught before the division; it gives 0.
  EXPECT_EQ(Rand(Words{0}), 0);
  SeedRandom(0);
  EXPECT_EQ(DrawRandom(), 38) << "(0 * 214013 + 2531011) >> 16 & 0x7FFF";
  // The second draw continues from the full state 2531011, not from the 38 that was returned.
  EXPECT_EQ(DrawRandom(), 7719);
}

TEST(Blocks, DeleteFreesOnlyWhatNewReturned) {
  const int32_t block = New(Words{100});
  // Zero is New's failure result, so it must be ruled out before the address is used.
  ASSERT_NE(block, 0);
  EXPECT_TRUE(ScriptMemory::Instance().IsWritable(static_cast<Addr>(block), 100));
  EXPECT_EQ(Delete(Words{block}), 0);
  EXPECT_EQ(Delete(Words{block}), 1) << "a second delete frees nothing";
  EXPECT_EQ(Delete(Words{kWildAddress}), 1);
  EXPECT_EQ(New(Words{-1}), 0);
  EXPECT_EQ(New(Words{0x7FFFFFFF}), 0) << "more than the address space";

  New(Words{16});
  New(Words{16});
  // Exactly two are live: the block deleted above has left the count, and the two failed New calls
  // never entered it.
  EXPECT_EQ(LiveBlockCount(), 2u);
  FreeAllBlocks();
  EXPECT_EQ(LiveBlockCount(), 0u);
}

// The flag banks are not part of this fixture and keep their contents between tests, so a test
// that stores into a bank resets it before it ends.
class GameFlags : public ::testing::Test {
 protected:
  GameFolder folder;
};

TEST_F(GameFlags, SaveResetLoadRestoresEveryWord) {
  // Each word gets a different value, so a shifted or swapped word shows up. The unsigned
  // arithmetic wraps for i = 0 and the cast turns it back into -5000.
  for (uint32_t i = 0; i < kGameFlagWords; ++i) StoreWord(GameFlagBank(0) + 4 * i, static_cast<Word>(i * 7919 - 5000));
  StoreWord(GameFlagBank(1), 77);
  ScriptBlock name("save/flag.dat");
  // The save needs this folder to exist already; a name in a missing folder makes SaveGameFlag
  // return 1.
  std::filesystem::create_directories(folder.Path("save"));
  EXPECT_EQ(SaveGameFlag(Words{name.word()}), 0);
  const std::string file = folder.Read("save/flag.dat");
  // The file is the bare bank, four bytes a word with no header, so word 0 sits at offset 0.
  ASSERT_EQ(file.size(), 4096u);
  EXPECT_EQ(file.substr(0, 8), std::string("\x78\xEC\xFF\xFF\x67\x0B\0\0", 8)) << "-5000 and 2919, little-endian";
  EXPECT_EQ(ResetGameFlag(Words{0}), 0);
  EXPECT_EQ(LoadWord(GameFlagBank(0) + 4), 0);
  EXPECT_EQ(LoadWord(GameFlagBank(1)), 77) << "the other bank is independent";
  EXPECT_EQ(LoadGameFlag(Words{name.word()}), 0);
  for (uint32_t i = 0; i < kGameFlagWords; ++i) ASSERT_EQ(LoadWord(GameFlagBank(0) + 4 * i), static_cast<Word>(i * 7919 - 5000));
  ResetGameFlag(Words{0});
  ResetGameFlag2(Words{0});
}

TEST_F(GameFlags, AMissingFileLeavesTheBankAndAShortOneClearsThePast) {
  // Word 2 of the second bank is the marker: it must survive the failed load and be cleared by the
  // short one.
  StoreWord(GameFlagBank(1) + 8, 5);
  ScriptBlock missing("none.dat"), shortFile("short.dat"), wild("?");
  EXPECT_EQ(LoadGameFlag2(Words{missing.word()}), 1);
  EXPECT_EQ(LoadWord(GameFlagBank(1) + 8), 5);
  // Six bytes fill word 0 and half of word 1. The missing upper half of word 1 becomes zero, so it
  // reads as 2.
  folder.Write("short.dat", std::string("\x01\x00\x00\x00\x02\x00", 6));
  EXPECT_EQ(LoadGameFlag2(Words{shortFile.word()}), 0);
  EXPECT_EQ(LoadWord(GameFlagBank(1)), 1);
  EXPECT_EQ(LoadWord(GameFlagBank(1) + 4), 2) << "a partial word keeps its bytes";
  EXPECT_EQ(LoadWord(GameFlagBank(1) + 8), 0);
  EXPECT_EQ(SaveGameFlag2(Words{kWildAddress}), 1);
  ResetGameFlag2(Words{0});
}

TEST_F(GameFlags, SaveReportsWhatTheFileLayerReports) {
  ScriptBlock nowhere("no/such/folder/flag.dat");
  EXPECT_EQ(SaveGameFlag(Words{nowhere.word()}), 1);
}

class WholeFiles : public ::testing::Test {
 protected:
  GameFolder folder;
};

TEST_F(WholeFiles, LoadCopiesTheCountAndZerosPastTheFile) {
  folder.Write("data.bin", "abcdef");
  ScriptBlock name("data.bin"), buffer(16);
  std::memset(buffer.bytes(), 'Z', 16);
  EXPECT_EQ(LoadFile(Words{name.word(), buffer.word(), 4}), 0);
  // Exactly four bytes are written, with no terminator after them, so byte 4 still holds its Z.
  EXPECT_EQ(std::string(buffer.bytes(), 5), "abcdZ");
  EXPECT_EQ(LoadFile(Words{name.word(), buffer.word(), 10}), 0);
  // Ten bytes are asked of a six-byte file: bytes 6 to 9 become zero and byte 10 is left alone.
  EXPECT_EQ(std::string(buffer.bytes(), 11), std::string("abcdef\0\0\0\0Z", 11));
  ScriptBlock missing("missing.bin");
  EXPECT_EQ(LoadFile(Words{missing.word(), buffer.word(), 4}), 1);
  EXPECT_EQ(LoadFile(Words{name.word(), kWildAddress, 4}), 1);
}

TEST_F(WholeFiles, SaveWritesTheBytesOrRefusesAWildBuffer) {
  ScriptBlock name("out.bin"), data("xyz");
  EXPECT_EQ(SaveFile(Words{name.word(), data.word(), 3}), 0);
  EXPECT_EQ(folder.Read("out.bin"), "xyz");
  // A wild buffer gives 2 here, whereas LoadFile answers 1. The buffer has to be checked before
  // the file is opened for writing, or the old contents would be lost.
  EXPECT_EQ(SaveFile(Words{name.word(), kWildAddress, 3}), 2);
  EXPECT_EQ(folder.Read("out.bin"), "xyz") << "the old file stays";
}

TEST(CurrentDirectory, SetAndGetRoundTrip) {
  // The directory is shared by the whole process, so it is saved here and put back at the end.
  // EXPECT lets the test run on after a failure, so the restore is still reached.
  const std::string before = tv::GetCurrentDirectory();
  ScriptBlock path("Z:\\tmp\\game"), buffer(512);
  EXPECT_EQ(SetCurrentDirectory(Words{path.word()}), 0);
  EXPECT_EQ(GetCurrentDirectory(Words{buffer.word()}), 0);
  // The directory comes back with a closing backslash that the script did not pass.
  EXPECT_EQ(buffer.text(), "Z:\\tmp\\game\\");
  tv::SetCurrentDirectory(before);
}

}  // namespace
}  // namespace tv::test
