// Scenario reading as scripts call it: passages shown in a text layer on a
// space push, passages and lines copied into script buffers, the end of a
// scenario, and the bounds of the copies.
#include <gtest/gtest.h>

#include <set>

#include "files/shift_jis.h"
#include "base/error_log.h"
#include "graphics/text_layer.h"
#include "input/dik_codes.h"
#include "input/input_devices.h"
#include "runtime/engine_pools.h"
#include "runtime/platform_settings.h"
#include "runtime/scenario_builtins.h"
#include "tests/runtime/game_folder.h"
#include "tests/runtime/script_words.h"

namespace tv::test {
namespace {

using namespace tv::builtin;

// A device whose next snapshot holds the keys in `down`.
struct Keys : CKeyBase {
  std::set<int> down;
  int Update() override {
    Flip();
    std::memset(table_[current_], 0, 256);
    for (int k : down) table_[current_][k] = 0x80;
    return 0;
  }
};

class Scenarios : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings().stringLength = 512;
    CreateStringTable();
    Input() = {&keyboard, &joystick, nullptr, nullptr};
    SetScenarioTextSink([this](int32_t layer, const char* text) { shown.push_back({layer, text}); });
  }
  void TearDown() override {
    CloseScenario();
    SetScenarioTextSink(nullptr);
    Input() = {};
    DestroyStringTable();
    Settings() = PlatformSettings{};
  }
  // Writes the lines with CR LF ends; the name as a script text.
  int32_t File(const std::string& name, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\r\n";
    folder.Write(name, bytes);
    names.push_back(std::make_unique<ScriptBlock>(name));
    return names.back()->word();
  }
  // Pushes space (or joystick button 1) for the next ReadSenario.
  int32_t ReadPushing(Keys& keys, int code) {
    keys.down = {code};
    int32_t r = ReadSenario(Words{});
    keys.down.clear();
    ReadSenario(Words{});  // released again; no push, nothing shown
    return r;
  }

  GameFolder folder;
  Keys keyboard, joystick;
  std::vector<std::pair<int32_t, std::string>> shown;
  std::vector<std::unique_ptr<ScriptBlock>> names;
};

TEST_F(Scenarios, PassagesAreShownInTheLayerOnASpacePushUntilTheEnd) {
  int32_t name = File("s.txt", {"\"abc\"", "\"two", "lines\"", "\"END\"", "\"after\""});
  EXPECT_EQ(OpenSenario(Words{name, 7}), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], std::make_pair(7, std::string("abc")));

  EXPECT_EQ(ReadSenario(Words{}), 0);  // no push: nothing shown
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(ReadPushing(keyboard, dik::kSpace), 0);
  EXPECT_EQ(ReadPushing(joystick, 4), 1);  // button 1 of joystick 1: the END line
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].second, "two\nlines");
  // Closed at the END line: every further read says none is open.
  EXPECT_EQ(ReadPushing(keyboard, dik::kSpace), 3);
  ScriptBlock buffer(512);
  EXPECT_EQ(ReadSenarioToString(Words{buffer.word()}), 3);
  EXPECT_EQ(ReadLineToString(Words{buffer.word()}), 3);
  EXPECT_EQ(ReadSenario(Words{}), 0);  // without a push, 0 even with none open
}

TEST_F(Scenarios, WithoutAnotherSinkPassagesGoToTheTextLayerPool) {
  SetScenarioTextSink(nullptr);
  TextLayerPool::Recreate(4);
  EXPECT_EQ(OpenSenario(Words{File("s.txt", {"\"abc\"", "\"END\""}), 2}), 0);
  ASSERT_NE(TextLayerPool::At(2), nullptr);
  EXPECT_EQ(TextLayerPool::At(2)->Text(), "abc");
  EXPECT_EQ(OpenSenario(Words{File("t.txt", {"\"far\"", "\"END\""}), 9}), 0) << "a layer outside the pool";
  TextLayerPool::Destroy();
}

TEST_F(Scenarios, OpeningResults) {
  EXPECT_EQ(OpenSenario(Words{File("end.txt", {"\"END\""}), 0}), 1);
  ScriptBlock buffer(512);
  EXPECT_EQ(ReadSenarioToString(Words{buffer.word()}), 3);
  EXPECT_TRUE(shown.empty());

  int32_t good = File("good.txt", {"\"x\""});
  ScriptBlock missing("missing.txt");
  EXPECT_EQ(OpenSenario2(Words{good}), 0);
  EXPECT_EQ(OpenSenario2(Words{missing.word()}), 2);  // and the old one is gone
  EXPECT_EQ(ReadSenarioToString(Words{buffer.word()}), 3);
  EXPECT_EQ(OpenSenario(Words{missing.word(), 0}), 2);
  EXPECT_EQ(OpenSenario(Words{kWildAddress, 0}), 2);
  EXPECT_TRUE(shown.empty());
}

TEST_F(Scenarios, PassagesAndLinesShareTheReadPosition) {
  std::string kana = Sjis("かな");
  int32_t name = File("mixed.txt", {"first line", "\"pass", kana + "\"", "", "last"});
  ScriptBlock buffer(512);
  EXPECT_EQ(OpenSenario2(Words{name}), 0);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(ReadLineToString(Words{buffer.word()}), 0);
  EXPECT_EQ(buffer.text(), "first line");
  EXPECT_EQ(ReadSenarioToString(Words{buffer.word()}), 0);
  EXPECT_EQ(buffer.text(), "pass\n" + kana);
  EXPECT_EQ(ReadLineToString(Words{buffer.word()}), 0);
  EXPECT_EQ(buffer.text(), "");
  EXPECT_EQ(ReadLineToString(Words{buffer.word()}), 0);
  EXPECT_EQ(buffer.text(), "last");
  EXPECT_EQ(ReadLineToString(Words{buffer.word()}), 1);  // the end of the data closes it
  EXPECT_EQ(ReadLineToString(Words{buffer.word()}), 3);
}

TEST_F(Scenarios, ALineOfMoreThan255BytesEndsTheScenario) {
  ScriptBlock buffer(512);
  const std::string longLine(300, 'a'), longPassage = "\"" + std::string(298, 'b') + "\"";
  for (auto read : {ReadLineToString, ReadSenarioToString}) {
    EXPECT_EQ(OpenSenario2(Words{File("long.txt", {longLine, longPassage})}), 0);
    EXPECT_EQ(read(Words{buffer.word()}), 1);
    EXPECT_EQ(read(Words{buffer.word()}), 3);
  }
  EXPECT_EQ(OpenSenario(Words{File("long2.txt", {longPassage}), 0}), 1);
  // 255 bytes is still a line.
  EXPECT_EQ(OpenSenario2(Words{File("255.txt", {std::string(255, 'c')})}), 0);
  EXPECT_EQ(ReadLineToString(Words{buffer.word()}), 0);
  EXPECT_EQ(buffer.text().size(), 255u);
}

TEST_F(Scenarios, CopiesAreBoundedByTheStringLengthAndCheckedAgainstScriptMemory) {
  std::string kana = Sjis("あいう");  // 6 bytes
  Settings().stringLength = 6;
  CreateStringTable();
  int32_t name = File("cut.txt", {"\"ab" + kana + "\"", "abcd" + kana, "\"" + kana + "\""});
  ScriptBlock buffer(64);
  std::memset(buffer.bytes(), 'Z', 64);
  EXPECT_EQ(OpenSenario2(Words{name}), 0);
  EXPECT_EQ(ReadSenarioToString(Words{buffer.word()}), 0);
  EXPECT_EQ(std::string(buffer.bytes()), "ab" + kana.substr(0, 2));  // 5 bytes: never half a character
  EXPECT_EQ(buffer.bytes()[5], 'Z');
  EXPECT_EQ(ReadLineToString(Words{buffer.word()}), 0);
  EXPECT_EQ(std::string(buffer.bytes()), "abcd");
  // The passage shown in a layer is cut the same way.
  EXPECT_EQ(OpenSenario(Words{name, 1}), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].second, "ab" + kana.substr(0, 2));

  EXPECT_EQ(ReadSenarioToString(Words{kWildAddress}), 1);
  EXPECT_NE(LastError().find("ReadSenarioToString"), std::string::npos);
  EXPECT_EQ(ReadLineToString(Words{kWildAddress}), 1);
  EXPECT_NE(LastError().find("ReadLineToString"), std::string::npos);
  // A wild buffer consumes nothing: the next line is still there.
  EXPECT_EQ(ReadLineToString(Words{buffer.word()}), 0);
  EXPECT_EQ(std::string(buffer.bytes()), "abcd");
}

}  // namespace
}  // namespace tv::test
