// Every statement form running, on both engines.
#include "tests/compiler/compiler_harness.h"

namespace tv::test {
namespace {

// A statement test that is judged by the contents of r alone, so each body must leave its trace
// there.
struct StatementCase {
  const char* name;
  const char* body;      // the body of main, with locals i, j, k
  const char* expected;  // the words of r[0..7]
};

// Joins the words with single spaces, so one string comparison covers the whole array and a
// failure shows all of it.
std::string Words(const std::vector<Word>& v) {
  std::string s;
  for (Word w : v) s += (s.empty() ? "" : " ") + std::to_string(w);
  return s;
}

TEST_F(CompilerTest, StatementForms) {
  // A case tests its own condition instead of comparing with a value, and the first true one runs
  // without falling into the next. A break inside alt leaves the surrounding loop: at i = 3 the
  // default ends it, with r[1], r[2] and r[7] set. break 2 leaves both loops, so the 99 is not
  // stored. A do loop needs no semicolon after its condition, so r[5] = i can follow directly.
  const StatementCase cases[] = {
      {"if", "if (1) r[0] = 1; if (0) r[1] = 1; if (i == 0) r[2] = 2; else r[2] = 3; if (i) r[3] = 2; else r[3] = 3;",
       "1 0 2 3 0 0 0 0"},
      {"loop and break", "loop { if (i == 3) break; i++; } r[0] = i;", "3 0 0 0 0 0 0 0"},
      {"break 2", "loop { loop { j++; if (j == 5) break 2; } r[1] = 99; } r[0] = j;", "5 0 0 0 0 0 0 0"},
      {"break in alt leaves the loop",
       "loop { i++; alt { case i < 3: r[i] = i; default: break; } } r[7] = i;", "0 1 2 0 0 0 0 3"},
      {"while", "while (i < 4) { r[i] = i * i; i++; }", "0 1 4 9 0 0 0 0"},
      {"while never", "while (0) r[0] = 1; r[1] = 2;", "0 2 0 0 0 0 0 0"},
      {"do while", "do { r[i] = 7; i++; } while (i < 3) r[5] = i;", "7 7 7 0 0 3 0 0"},
      {"do runs once", "do r[0]++; while (0); r[1] = 1;", "1 1 0 0 0 0 0 0"},
      {"for", "for (i = 0; i < 3; i++) r[i] = i + 10; r[3] = i;", "10 11 12 3 0 0 0 0"},
      {"for with empty init and step", "i = 5; for (; i < 8;) { r[i - 5] = i; i++; }", "5 6 7 0 0 0 0 0"},
      {"nested for with break", "for (i = 0; i < 4; i++) for (j = 0; j < 4; j++) { if (j > i) break; r[i] = r[i] + 1; }",
       "1 2 3 4 0 0 0 0"},
      {"alt picks the first true case",
       "for (i = 0; i < 3; i++) { k = i - 1; alt { case k < 0: r[i] = 10; case k == 0: r[i] = 20; default: r[i] = 30; } }",
       "10 20 30 0 0 0 0 0"},
      {"alt without default", "alt { case 0: r[0] = 1; case 1: r[1] = 1; case 1: r[2] = 1; } r[3] = 4;", "0 1 0 4 0 0 0 0"},
      {"jump", "for (i = 0; i < 3; i++) { jump (i, A, B, C); A: r[i] = 1; goto N; B: r[i] = 2; goto N; C: r[i] = 3; N: ; }",
       "1 2 3 0 0 0 0 0"},
      {"goto forward and back", "i = 0; T: i++; if (i < 5) goto T; goto E; r[0] = 99; E: r[1] = i;", "0 5 0 0 0 0 0 0"},
      {"block and empty statements", "{ ; { r[0] = 1; } ; } ;", "1 0 0 0 0 0 0 0"},
      {"return from the middle", "r[0] = 1; return; r[1] = 1;", "1 0 0 0 0 0 0 0"},
      {"calls as statements", "set(2, 5); set(3, get(2) + 1); get(0);", "0 0 5 6 0 0 0 0"},
      {"labels may precede any statement", "L1: L2: r[0] = 1; if (r[0] == 1) { L3: r[1] = 2; }", "1 2 0 0 0 0 0 0"},
      {"case conditions may be plain names", "k = 1; alt { case j: r[0] = 1; case k: r[1] = 1; }", "0 1 0 0 0 0 0 0"},
  };
  for (const StatementCase& c : cases) {
    // The helpers set and get reach r through calls, for the case that uses calls as statements.
    // The locals are cleared by assignments, so a body can count on i, j and k being 0.
    std::string source = std::string("int r[8];\n") +
                         "void set(int n, int v) { r[n] = v; }\nint get(int n) { return r[n]; }\n"
                         "void main() {\n  int i, j, k;\n  i = 0; j = 0; k = 0;\n  " +
                         c.body + "\n}\n";
    Ran ran = Run(source, {"r:8"});
    EXPECT_EQ(Words(ran.globals[SjisFromUtf8("r")]), c.expected) << c.name;
  }
}

TEST_F(CompilerTest, HaltStopsAndAResumedRunContinues) {
  Ran once = Run("int n;\nvoid main() { n = 1; halt; n = 2; halt; n = 3; }\n", {"n"});
  // Stops the test before outcomes[0] is read from an empty list.
  ASSERT_FALSE(once.outcomes.empty());
  // A result of 1 means that the script stopped at a halt; 0 below means that it ran to its end.
  // Here n stays 1 because the first halt comes before the second store.
  EXPECT_EQ(once.outcomes[0].result, 1);
  EXPECT_EQ(once.Global("n"), 1);
  // The 5 allows more resumptions than the two halts need, so the run gets through to n = 3.
  Ran all = Run("int n;\nvoid main() { n = 1; halt; n = 2; halt; n = 3; }\n", {"n"}, 5);
  EXPECT_EQ(all.outcomes[0].result, 0);
  EXPECT_EQ(all.outcomes[0].halts, 2u);
  EXPECT_EQ(all.Global("n"), 3);
}

TEST_F(CompilerTest, ReturnValuesReachTheCaller) {
  // twice has an array of locals, so its result has to survive the release of that stack space.
  // The bare return in nothing gives no defined value, and the script ignores it.
  Ran ran = Run(R"(int r[3];
int seven() { return 7; }
int twice(int x) { int pad[3]; pad[0] = x; return pad[0] * 2; }
int nothing() { return; }
void main() { r[0] = seven(); r[1] = twice(seven()); nothing(); r[2] = twice(4); }
)", {"r:3"});
  EXPECT_EQ(Words(ran.globals[SjisFromUtf8("r")]), "7 14 8");
}

TEST_F(CompilerTest, IncludedFilesCompileInPlace) {
  folder.Source("script/lib.h", "int twice(int x) { return x * 2; }\nint base = 20;\n");
  // The inner include names its path from the game folder as well, not from the folder of more.h.
  folder.Source("script/more.h", "include \"script/lib.h\"\nint extra = 1;\n");
  Ran ran = Run("int r;\ninclude \"script/more.h\"\nvoid main() { r = twice(base) + extra; }\n", {"r"});
  // twice(20) + 1 is 41, which needs the function and both variables from the two levels of
  // includes.
  EXPECT_EQ(ran.Global("r"), 41);
}

TEST_F(CompilerTest, DeepNestingIsRefusedInOrder) {
  std::string deep = "void main() { int x; x = " + std::string(5000, '(') + "1" + std::string(5000, ')') + "; }\n";
  // 5000 parentheses fit no line: split them over lines of 200.
  std::string split;
  // Pieces of 200 stay within the line length the lexer accepts. The opening words fit into the
  // first piece, so the cuts fall between parentheses and split no name.
  for (size_t i = 0; i < deep.size(); i += 200) split += deep.substr(i, 200) + "\n";
  std::string errors = Errors(split);
  // The message is searched for instead of comparing the whole text, since giving up inside nested
  // expressions can bring further messages.
  EXPECT_NE(errors.find("式か文の入れ子が深すぎる"), std::string::npos) << errors;
  std::string blocks;
  // Blocks have their own path into the nesting check. These are left unclosed, one to a line,
  // because the refusal must come long before the end of the text.
  for (int i = 0; i < 3000; ++i) blocks += "{\n";
  EXPECT_NE(Errors("void main() " + blocks).find("式か文の入れ子が深すぎる"), std::string::npos);
  // An expression statement right at the limit: refused, and the rest of
  // the file is left unread instead of asked for its statement forever.
  for (int depth = 250; depth < 260; ++depth) {
    std::string nested = "int x;\nvoid main() " + std::string(static_cast<size_t>(depth), '{') + " x = 1; }\nint y;\n";
    std::string split;
    for (size_t i = 0; i < nested.size(); i += 200) split += nested.substr(i, 200) + "\n";
    std::string errors = Errors(split);
    // The bound catches a message that is repeated over and over. The text itself is not checked,
    // because the depths below the limit fail for another reason, their unclosed braces.
    EXPECT_LT(errors.size(), 40000u) << depth;
  }
}

}  // namespace
}  // namespace tv::test
