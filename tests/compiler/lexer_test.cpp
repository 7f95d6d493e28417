// Tokens of the lexer, line rules, Shift-JIS and includes.
#include "language/lexer.h"

#include "tests/compiler/compiler_harness.h"

namespace tv::test {
namespace {

// The tokens of a file as "code" or "code:text" / "code=value".
std::string Tokens(const std::string& name, SourcePlace* placeOut = nullptr, std::vector<std::string>* places = nullptr) {
  // The lexer gets this record by reference and updates it as it reads, so after each Next it
  // tells the file and line of the token just returned.
  SourcePlace place;
  Lexer lexer(place, nullptr);
  if (lexer.Open(name) != 0) return "<open failed>";
  std::string out;
  for (Tok t = lexer.Next(); t != Tok::End; t = lexer.Next()) {
    if (!out.empty()) out += ' ';
    out += std::to_string(static_cast<int>(t));
    if (t == Tok::Ident || t == Tok::String || t == Tok::Char) out += ":" + std::string(lexer.text());
    if (t == Tok::Number || t == Tok::Char) out += "=" + std::to_string(lexer.value());
    if (places) places->push_back(place.file + "(" + std::to_string(place.line) + ")");
    // The error token is recorded before the loop ends, so a failed text ends in "1" and nothing
    // after the fault is read.
    if (t == Tok::Error) break;
  }
  if (placeOut) *placeOut = place;
  return out;
}

struct LexCase {
  const char* source;  // raw bytes; \n becomes CR LF
  const char* tokens;
};

TEST(LexerTest, TokensOfTheTable) {
  // Comments nest, and | and || share one code, as do & and &&. Just a lowercase 0x starts a
  // hexadecimal number, so 0X1F is the number 0 and the name X1F. Numbers wrap at 32 bits:
  // 4294967297 becomes 1. A type keyword ends at an underscore, so int_x splits in two, while
  // integer stays a name.
  const LexCase cases[] = {
      {"a /*x /*y*/ z*/ b", "2:a 2:b"},
      {"x // y\nz", "2:x 2:z"},
      {"0x1F 0X1F", "3=31 3=0 2:X1F"},
      {"4294967297 0x 12ab", "3=1 3=0 3=12 2:ab"},
      {"a||b a|b a&&b a&b", "2:a 11 2:b 2:a 11 2:b 2:a 12 2:b 2:a 12 2:b"},
      {"int_x for1 integer", "56 2:_x 2:for1 2:integer"},
      {"halt if else loop break alt case default goto return for while do jump import",
       "4 27 28 29 30 31 32 33 34 35 36 37 38 39 40"},
      {"long int short byte str function void", "55 56 57 58 59 60 61"},
      {"; : + - * / ~ ! . , { } ( ) [ ] % %% < <= > >= == != >> << ++ -- = ->",
       "5 6 7 8 9 10 14 15 16 17 18 19 20 21 22 23 41 42 43 44 45 46 47 48 49 50 51 52 53 54"},
      {"\"a\\\"b\" \"x\\ny\" 'A' '' \"\\q\"", "25:a\"b 25:x\ny 24:A=65 24:=0 25:q"},
      {"\"open to the end", "25:open to the end"},
      {"\"ends at \\", "25:ends at "},
      {"$", "1"},
      {"a\t\x81\x40" "b", "2:a 2:b"},
      {"/* never closed\n still */ x", "2:x"},
      {"x /* open\n at the end", "2:x"},
  };
  for (const LexCase& c : cases) {
    GameFolder folder;
    std::string bytes;
    // Writes the line ends as CR LF, so the table can use a plain \n.
    for (const char* p = c.source; *p; ++p) bytes += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
    folder.Write("t.c", bytes);
    EXPECT_EQ(Tokens("t.c"), c.tokens) << c.source;
  }
}

TEST(LexerTest, ShiftJisNamesAndLiterals) {
  GameFolder folder;
  // 0x955C is a character whose second byte is the backslash.
  std::string source = "\x95\x5C" "a \"\x95\x5C\" '\x82\xA0' \xA1";
  folder.Write("t.c", source + "\r\n");
  // The backslash byte inside the character neither escapes the closing quote nor ends the name. A
  // two-byte character literal has its first byte as value: 0x82 is 130, or -126 as a signed byte.
  // The literals are split before the a, which would otherwise count as a further hex digit.
  EXPECT_EQ(Tokens("t.c"), "2:\x95\x5C" "a 25:\x95\x5C 24:\x82\xA0=-126 1");
}

TEST(LexerTest, ALineTooLongEndsTheFile) {
  GameFolder folder;
  folder.Write("t.c", "a\r\n" + std::string(300, 'b') + "\r\nc\r\n");
  // An overlong line gives no error token; the text just ends, and c is lost. A line of 255
  // characters still passes, as the second file shows.
  EXPECT_EQ(Tokens("t.c"), "2:a");
  folder.Write("u.c", "a\r\n" + std::string(255, 'b') + "\r\nc\r\n");
  EXPECT_EQ(Tokens("u.c"), "2:a 2:" + std::string(255, 'b') + " 2:c");
}

TEST(LexerTest, IncludesSpliceFilesAndRestoreThePlace) {
  GameFolder folder;
  folder.Write("main.c", "a include \"sub/inc.h\" b\r\ninclude 'empty.h' c\r\nd\r\n");
  folder.Write("sub/inc.h", "\r\nx\r\n");
  folder.Write("empty.h", "// nothing\r\n");
  std::vector<std::string> places;
  EXPECT_EQ(Tokens("main.c", nullptr, &places), "2:a 2:x 2:b 2:c 2:d");
  EXPECT_EQ(places, (std::vector<std::string>{"main.c(1)", "sub/inc.h(2)", "main.c(1)", "main.c(2)", "main.c(3)"}));
}

TEST(LexerTest, IncludeFailuresGiveTheErrorToken) {
  GameFolder folder;
  folder.Write("missing.c", "a include \"nowhere.h\" b\r\n");
  EXPECT_EQ(Tokens("missing.c"), "2:a 1");
  // A file that includes itself: 16 levels open, the 17th is refused.
  folder.Write("self.c", "x include \"self.c\"\r\n");
  std::string expected;
  // One x comes from the outer file and one from each of the 16 nested levels; the refused include
  // then gives the error token.
  for (int i = 0; i < 17; ++i) expected += "2:x ";
  EXPECT_EQ(Tokens("self.c"), expected + "1");
}

TEST(LexerTest, OpenFailsForAMissingFile) {
  GameFolder folder;
  SourcePlace place;
  Lexer lexer(place, nullptr);
  EXPECT_NE(lexer.Open("none.c"), 0);
}

}  // namespace
}  // namespace tv::test
