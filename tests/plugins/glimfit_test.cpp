// glimfit: the matcher by a table of texts, patterns and outputs, and the
// plug-in through a script, with the addresses a script may get wrong.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "glimfit_match.h"
#include "runtime/engine_pools.h"
#include "tests/plugins/plugin_fixture.h"

namespace tv::test {
namespace {

// Outputs as text: a word as its decimal digits, a copied text in quotes.
using Output = std::string;
Output W(int32_t v) { return std::to_string(v); }
Output T(const char* text) { return "'" + std::string(text) + "'"; }

struct MatchCase {
  const char* text;
  const char* pattern;
  int32_t result;
  std::vector<Output> outputs;
};

std::vector<Output> Match(const MatchCase& c, int32_t* result) {
  std::vector<Output> out;
  GlimfitOutputs sink{&out,
                      [](void* o, int, int32_t v) {
                        static_cast<std::vector<Output>*>(o)->push_back(W(v));
                        return 1;
                      },
                      [](void* o, int, const char* b, size_t n) {
                        static_cast<std::vector<Output>*>(o)->push_back(T(std::string(b, n).c_str()));
                        return 1;
                      }};
  *result = glimfit_match(c.text, c.pattern, &sink);
  return out;
}

const MatchCase kCases[] = {
    {"  12,abc", "%d,%s", 1, {W(12), T("abc")}},
    {"X=3.25", "x=%f", 1, {W(325000)}},
    {"X=3.25", "%Ax=%f", 0, {}},
    {"HeLLo", "%AHe%allo", 1, {}},
    {"-", "%d", 1, {W(0)}},
    {"-12", "%d", 1, {W(-12)}},
    {"4294967297", "%d", 1, {W(1)}},  // no overflow test: 32-bit arithmetic
    {"2147483648", "%d", 1, {W(INT32_MIN)}},
    {"x", "%d", 0, {}},
    {"1.2.3", "%f", 0, {}},
    {"4.35", "%f", 1, {W(435000)}},  // 0.1 in single precision; in double this is 434999
    {"-.5", "%f", 1, {W(-50000)}},
    {".", "%f", 1, {W(0)}},
    {"99999", "%f", 1, {W(INT32_MIN)}},  // beyond a word: what the machine's conversion gives
    {"abc", "ab", 0, {}},
    {"ab", "abc", 0, {}},
    {"anything", "%q", 2, {}},
    {"", "%q", 2, {}},
    {"a", "a%", 2, {}},
    {"50%", "%d%%", 1, {W(50)}},
    {"name: value", "%s:%s", 1, {T("name"), T("value")}},
    {"key=value", "%*=%s", 1, {T("value")}},
    {"abc", "a%*", 1, {}},
    {"abc", "%*=", 0, {}},
    {"abc", "%s=", 0, {}},
    {"", "%c", 0, {}},
    {"\x82\xa0", "%c%c", 1, {W(-126), W(-96)}},
    {"\x82\xa0z", "\x82\xa0Z", 1, {}},
    {"\x82\xa0", "\x82\xa1", 0, {}},
    {"\x82" "a", "\x82" "A", 0, {}},  // the byte after a lead byte compares exactly
    {"\x82", "\x82", 1, {}},          // a lead byte at the end of both
    {"a b", "a b", 0, {}},            // a blank in the pattern never matches
    {"12,x", "%d;%s", 0, {W(12)}},       // outputs before a mismatch stay written
};

TEST(GlimfitMatch, Table) {
  for (const MatchCase& c : kCases) {
    int32_t result = -1;
    const std::vector<Output> out = Match(c, &result);
    EXPECT_EQ(result, c.result) << c.text << " / " << c.pattern;
    EXPECT_EQ(out, c.outputs) << c.text << " / " << c.pattern;
  }
}

class GlimfitPlugin : public PluginTest {
 protected:
  GlimfitPlugin() { SetInstalledPluginFolders({TV_PLAYER_DIR}); }
};

TEST_F(GlimfitPlugin, AScriptGetsItsOutputsAndBadAddressesWriteNothing) {
  Script("script/gamestart.c", R"(import "glimfit"
int a;
int b;
int c;
void main()
{
  gameflag[0] = IsGlimfit("  12,abc:-0.5", "%d,%s:%f", &a, string[0], &b);
  gameflag[1] = a;
  gameflag[2] = b;
  gameflag[3] = IsGlimfit("7", "%d", 16);
  gameflag[4] = IsGlimfit(16, "%d", &c);
  gameflag[6] = IsGlimfit("x", "%q");
  gameflag[8] = IsGlimfit("q", "%c", &c);
  gameflag[9] = c;
}
)");
  ASSERT_EQ(RunGame(), 0) << Utf8FromSjis(folder.Read("CompileError.txt"));
  EXPECT_EQ(Flag(0), 1);
  EXPECT_EQ(Flag(1), 12);
  EXPECT_EQ(Flag(2), -50000);
  EXPECT_EQ(std::string(static_cast<const char*>(HostPtr(static_cast<Addr>(LoadWord(StringTableAddress()))))), "abc");
  EXPECT_EQ(Flag(3), 0) << "an output address outside script memory";
  EXPECT_EQ(Flag(4), 0) << "a text that cannot be read";
  EXPECT_EQ(Flag(6), 2);
  EXPECT_EQ(Flag(8), 1);
  EXPECT_EQ(Flag(9), 'q');
}

TEST_F(GlimfitPlugin, WithoutARecordItAnswersZero) {
  Script("script/gameinit.c", R"(import "glimfit"
int a;
void main()
{
  a = 5;
  gameflag[0] = IsGlimfit("7", "%d", &a) + 10;
  gameflag[1] = a;
}
)");
  ASSERT_EQ(RunInitializationScript(), 0) << Utf8FromSjis(folder.Read("CompileError.txt"));
  EXPECT_EQ(Flag(0), 10);
  EXPECT_EQ(Flag(1), 5);
}

}  // namespace
}  // namespace tv::test
