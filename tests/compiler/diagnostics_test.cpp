// "CompileError.txt" for broken sources: the exact lines, their order, the
// closing text, and the file's bytes.
#include "tests/compiler/compiler_harness.h"

namespace tv::test {
namespace {

// It starts with its own CR LF, so after the CR LF of the last message an empty line stands before
// the tab. No line end follows: the closing text is the last thing in the file.
constexpr const char* kClosing = "\r\n\tスクリプトのコンパイルエラー内容は、以上です。";

// One broken source with every message it must give, in the order of reporting. Follow-on messages
// belong in the list too, because the whole text is compared.
struct ErrorCase {
  const char* source;
  std::vector<const char*> lines;  // "line : message" in script/gamestart.c
};

// Rebuilds the full error text from the short entries: "12 : X" becomes "script/gamestart.c(12) :
// X" plus CR LF, and the closing text comes last. Each entry must hold " : ", for without it the
// second substr would start past the end and throw std::out_of_range.
std::string Expected(const std::vector<const char*>& lines, const std::string& file = "script/gamestart.c") {
  std::string s;
  for (const char* l : lines) {
    std::string line = l;
    // The first match is taken, so a message may itself hold colons. For "12 : X" colon is 2: "12"
    // goes inside the parentheses and " : X" follows them unchanged.
    size_t colon = line.find(" : ");
    s += file + "(" + line.substr(0, colon) + ")" + line.substr(colon) + "\r\n";
  }
  return s + kClosing;
}

TEST_F(CompilerTest, ErrorFilesOfBrokenSources) {
  const ErrorCase cases[] = {
      {"int x;\n", {"2 : 関数 main が未解決です（実体が定義されていません）"}},
      {"\n\n\n\n\n\n\n\n\n\n\nvoid main() { int x; x = 1 }\n", {"12 : ;が無いのよーん"}},
      {"int r;\nvoid main() {\n  r = 7 / 0;\n  r = 5 % 0;\n  r = 5 %% 0;\n}\n",
       {"3 : ０で除算しています", "4 : ０で除算しています", "5 : ０で除算しています"}},
      {"int a[2] = {1, 2, 3};\nvoid main() {}\n", {"1 : 配列変数の初期化子が}で終わっていない"}},
      {"int a[2] = 5;\nvoid main() {}\n",
       {"1 : 配列変数の初期化子が{で始まっていない", "1 : ;を忘れている", "1 : ファイルスコープに意味不明の文字が...",
        "1 : 関数 main が未解決です（実体が定義されていません）"}},
      {"int a[2] = {1 2};\nvoid main() {}\n",
       {"1 : カンマなしで配列初期化子が列挙されている", "1 : ;を忘れている", "1 : ファイルスコープに意味不明の文字が...",
        "1 : 関数 main が未解決です（実体が定義されていません）"}},
      // The skipping of surplus values stops at a character that starts no token.
      {"int a[1] = {1, 2 $ };\n", {"1 : 配列変数の初期化子が}で終わっていない", "1 : ;を忘れている",
                                 "1 : ファイルスコープに意味不明の文字が...", "1 : 関数 main が未解決です（実体が定義されていません）"}},
      {"int x;\nint n = x;\nint m[x];\nint k[0];\nvoid main() {}\n",
       {"2 : 変数の初期化子が定数でない", "3 : 配列変数の添え字が定数でない", "4 : 配列変数の要素数は1から268435455までです"}},
      {"int x;\nint x;\nvoid main() {}\n", {"2 : 変数はすでに宣言されています。"}},
      {"int a, ;\nvoid main() {}\n", {"1 : ,のあとがおかしい", "1 : ファイルスコープに意味不明の文字が...", "1 : 関数 main が未解決です（実体が定義されていません）"}},
      {"int ;\nvoid main() {}\n", {"1 : ここは、変数名か関数名が来るべき"}},
      {"void main() {}\n}\nint x y z\n", {"2 : ファイルスコープに意味不明の文字が..."}},
      {"import 5\nvoid main() {}\n", {"1 : import文のあとにファイル名が来ていない", "1 : ファイルスコープに意味不明の文字が...",
        "1 : 関数 main が未解決です（実体が定義されていません）"}},
      {"import \"nothing.dll\"\nvoid main() {}\n", {"1 : importで示しているファイルが存在しない"}},
      {"int f(int a b) { return a; }\nvoid main() {}\n",
       {"1 : 関数の引数がおかしい(型名は不要です)", "1 : 関数定義で\")\"を忘れている", "1 : 関数が{で始まっていない",
        "1 : ;が無いのよーん", "1 : 関数が}で終わっていない", "1 : ファイルスコープに意味不明の文字が...", "1 : 関数 main が未解決です（実体が定義されていません）"}},
      {"int f(int a, ) { return a; }\nvoid main() {}\n", {"1 : ,の後がおかしい"}},
      {"void main() { int 5; }\n",
       {"1 : 変数宣言がおかしい", "1 : ;を忘れている", "1 : 関数が}で終わっていない", "1 : ファイルスコープに意味不明の文字が..."}},
      {"int g;\nvoid main() {\n  g = 1;\n  int y;\n  g = 2;\n}\n",
       {"4 : 関数が}で終わっていない", "5 : ファイルスコープに意味不明の文字が..."}},
      {"int r, a, b, c;\nvoid main() { r = a < b < c; }\n", {"2 : ;が無いのよーん", "2 : 関数が}で終わっていない",
                                                            "2 : ファイルスコープに意味不明の文字が..."}},
      {"int x, a[3], i;\nvoid main() { x = &a[i]; f(&a[i]); }\nvoid f(int p) {}\n", {"2 : アドレス演算子&が使えない", "2 : 右辺値が空です"}},
      {"void f(int a) {}\nvoid main() { f(1,); }\n", {"2 : 関数の呼び出しでカンマのあとの数字が省略されている"}},
      {"void f(int a) {}\nvoid main() { f(1 2); }\n",
       {"2 : 関数の呼出しパラメータがおかしい", "2 : ;が無いのよーん", "2 : 関数が}で終わっていない",
        "2 : ファイルスコープに意味不明の文字が..."}},
      {"void main() {\n  break;\n}\n", {"2 : 不正なbreak", "2 : 関数が}で終わっていない", "2 : ファイルスコープに意味不明の文字が..."}},
      {"void main() { loop { break 2; } }\n",
       {"1 : 不正なbreak", "1 : }を忘れている", "1 : ファイルスコープに意味不明の文字が..."}},
      {"void main() { int i; for (;;) i++; }\n", {"1 : 演算子の後ろの値がおかしい"}},
      {"int x;\nvoid main() {\n  y = 1;\n  y++;\n  *y = 2;\n  x = &y;\n}\n",
       {"3 : 変数 yが宣言せずに使用されています。", "4 : 変数 yが宣言せずに使用されています。",
        "5 : 変数 yが宣言せずに使用されています。", "6 : 宣言されていない変数が使用されている"}},
      {"int r;\nvoid main() { r = *q; }\n", {"2 : 変数 q が宣言せずに使用されています。"}},
      {"void main() { f(); f(); }\n", {"2 : 関数 f が未解決です（実体が定義されていません）"}},
      {"void a() { goto L; }\nvoid main() { L: ; }\n", {"2 : ローカルジャンプラベル L が未解決です"}},
      {"void main() { L: ; L: ; }\nvoid main() {}\n", {"1 : このラベルは既に存在しています", "2 : このラベルは既に存在しています"}},
      {"int s;\nvoid main() { s = \"ab\" + 1; }\n",
       {"2 : 文字列の連結記号＋のあとに文字列が来ていない", "2 : ;が無いのよーん", "2 : 関数が}で終わっていない",
        "2 : ファイルスコープに意味不明の文字が..."}},
      {"int r;\nvoid main() { r = 5[1]; r = (1; r = a[1; }\nint a[2];\n",
       {"2 : 配列名が数値？", "2 : 左括弧を忘れてるよ", "2 : 宣言されていない変数が使用されている", "2 : 配列の]を忘れている"}},
      {"int r;\nvoid main() { r = ; r = -; r = !; 1 = 2; }\n",
       {"2 : 右辺値が空です", "2 : 単項マイナスのあとがおかしい", "2 : 右辺値が空です", "2 : 単項演算子の後ろの値がおかしい",
        "2 : 右辺値が空です", "2 : 関数が}で終わっていない", "2 : ファイルスコープに意味不明の文字が..."}},
      {"int r;\nvoid main() { r = 1 + ; r++ ; -r++; }\n",
       {"2 : ２項演算子の右の値がおかしい", "2 : 右辺値が空です", "2 : 不正な++もしくは--"}},
      {"void main() { if 1) ; while 1) ; }\n",
       {"1 : ifで(を忘れている", "1 : whileで(を忘れている", "1 : 関数が}で終わっていない",
        "1 : ファイルスコープに意味不明の文字が..."}},
      {"void main() { do ; for 1; jump 1; }\n",
       {"1 : doに対応するwhileを忘れている", "1 : forで(を忘れている", "1 : 関数が}で終わっていない",
        "1 : ファイルスコープに意味不明の文字が..."}},
      {"void main() { jump 1; }\n",
       {"1 : jumpで(を忘れている", "1 : 関数が}で終わっていない", "1 : ファイルスコープに意味不明の文字が..."}},
      {"void main() { alt case 1 ; default ; } halt return 1 }\n",
       {"1 : altで{を忘れている", "1 : caseで:を忘れている", "1 : defaultで:を忘れている", "1 : haltのあとに;を忘れている",
        "1 : returnで;を忘れている"}},
      {"void main() { goto 5; goto L }\n",
       {"1 : Gotoのあとがラベルでない", "1 : 関数が}で終わっていない", "1 : ファイルスコープに意味不明の文字が..."}},
      {"void main() { jump (1, A) }\n", {"1 : jumpで;を忘れている", "2 : ローカルジャンプラベル A が未解決です"}},
  };
  for (const ErrorCase& c : cases) {
    std::string errors = Errors(c.source);
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the printed
    // source tells which case it was.
    EXPECT_EQ(errors, Expected(c.lines)) << c.source;
  }
}

TEST_F(CompilerTest, ErrorsInsideIncludesNameTheIncludedFile) {
  folder.Source("script/inc.h", "int ok;\nint bad = q;\n");
  std::string errors = Errors("int a;\ninclude \"script/inc.h\"\nint b = q;\nvoid main() {}\n");
  // The 2 is counted inside inc.h, and the 3 shows that the outer count goes on where it was, not
  // shifted by the included lines. Both messages appear because a bad initializer does not stop
  // the reading, and main is still found.
  EXPECT_EQ(errors, "script/inc.h(2) : 変数の初期化子が定数でない\r\n"
                    "script/gamestart.c(3) : 変数の初期化子が定数でない\r\n" + std::string(kClosing));
}

TEST_F(CompilerTest, TheFileIsCp932AndEachFailedCompilationReplacesIt) {
  Build("void main() { x = 1; }\n");
  std::string bytes = folder.Read("CompileError.txt");
  // The expected text is converted to Shift-JIS instead of the file to UTF-8, so this compares the
  // raw bytes on disk.
  EXPECT_EQ(bytes, SjisFromUtf8("script/gamestart.c(1) : 変数 xが宣言せずに使用されています。\r\n") +
                       SjisFromUtf8(kClosing));
  // A second, different failure without removing the file first. If the compiler appended to it,
  // the message about x would still stand in front of this one.
  Build("void main() {}\nvoid main() {}\n");
  EXPECT_EQ(Utf8FromSjis(folder.Read("CompileError.txt")), Expected({"2 : このラベルは既に存在しています"}));
  // The file of the last failure has to go first, so that a file found below could come only from
  // the successful build.
  folder.Remove("CompileError.txt");
  EXPECT_EQ(Build("void main() {}\n").result, 0);
  EXPECT_FALSE(folder.Has("CompileError.txt"));  // a clean compilation writes nothing
}

TEST_F(CompilerTest, ImportAsksTheEnvironment) {
  std::vector<std::string> asked;
  // The 0 counts as success: the expected messages lack the one about a missing import file that
  // "nothing.dll" gives in the table of broken sources.
  importer = [&](std::string_view name) {
    asked.emplace_back(name);
    return 0;
  };
  std::string errors = Errors("import \"x\" ;\nvoid main() {}\n");
  EXPECT_EQ(errors, Expected({"1 : ファイルスコープに意味不明の文字が...", "1 : 関数 main が未解決です（実体が定義されていません）"}));
  EXPECT_EQ(asked, (std::vector<std::string>{"x"}));  // the measuring pass failed: no second one
  // A plug-in's function is callable once its import has run.
  importer = [&](std::string_view) {
    // Registering inside the callback makes the name known only when the import line is compiled,
    // which is before the body of main. The function receives its arguments as an array, so a[0]
    // is 41.
    names.RegisterPluginFunction("PlugIn", [](int32_t* a) { return a[0] + 1; }, 0);
    return 0;
  };
  Ran ran = Run("import \"p\"\nint r;\nvoid main() { r = PlugIn(41); }\n", {"r"});
  EXPECT_EQ(ran.Global("r"), 42);
}

}  // namespace
}  // namespace tv::test
