// The manager's nesting of scripts, its requests and its failure boxes, on
// both engines, with assembled programs standing in for compiled scripts.
#include <gtest/gtest.h>

#include "base/error_log.h"
#include "runtime/core_builtins.h"
#include "runtime/script_manager.h"
#include "tests/runtime/game_folder.h"
#include "tests/runtime/script_book.h"
#include "tests/support/machine.h"

namespace tv::test {
namespace {

// Observations go to the game-flag bank: a word nothing else touches here.
Operand Flag(int i) { return Imm(static_cast<uint32_t>(GameFlagBank(0) + 4 * i)); }
int32_t FlagValue(int i) { return LoadWord(GameFlagBank(0) + 4 * i); }

// Each TEST_P runs once for each engine. A typical test adds sources to book, loads main.c, calls
// RunScript and then reads the flags and the caught boxes. RunScript returns nonzero while a
// halted script waits to go on and 0 when nothing is left to run.
class ScriptManagerTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    // GTEST_SKIP leaves SetUp before the manager is made; TearDown still runs then and resets a
    // null pointer, which does nothing.
    if (GetParam() == Engine::Translator && !TranslatorAvailable()) GTEST_SKIP() << "no translator on this host";
    // The tests of one process share this bank, so flags left by an earlier test could otherwise
    // pass for results.
    std::memset(HostPtr(GameFlagBank(0)), 0, 4 * kGameFlagWords);
    manager = std::make_unique<CScriptManager>(GetParam());
    manager->SetCompiler(book.Factory());
    manager->SetCodeBufferSize(0);
  }
  // The compiler factory holds a reference to book, so the manager goes first.
  void TearDown() override { manager.reset(); }

  // A script that calls a control built-in with a file name and then halts or returns.
  static ScriptSource Requesting(std::string builtin, std::string file, bool halt, std::vector<int> after = {}) {
    // Captures by value, because book keeps the source after the arguments here are gone. Flag 0
    // shows that the script started; the code behind a HALT is reached only when the script is
    // resumed.
    return [=](Assembler& a, const NameTables& names) {
      Label name = a.NewLabel(), sink = a.NewLabel();
      a.Emit(Op::MOV, {Imm(1), Flag(0)});
      CallBuiltin(a, names, builtin, {Ref(name)}, Ref(sink));
      a.Emit(halt ? Op::HALT : Op::RETURN);
      for (int f : after) a.Emit(Op::MOV, {Imm(f), Flag(f)});
      a.Emit(Op::MOVM, {Imm(static_cast<uint32_t>(names.FindVariable("bErrorResult")->address)), Flag(9)});
      a.Emit(Op::RETURN);
      // The data words sit behind the RETURN, where execution does not run into them; sink takes
      // the built-in's result.
      a.Bind(sink);
      a.Raw(Imm(0));
      PlaceText(a, name, file);
    };
  }
  // A script that sets flag `f` (and, halting between, flag f + 1) and returns.
  static ScriptSource Marking(int f, bool haltBetween) {
    // With f = 3 and a halt, the first run sets flag 3 to 3 and the next sets flag 4 to 4, so the
    // flags tell how far the script got.
    return [=](Assembler& a, const NameTables&) {
      a.Emit(Op::MOV, {Imm(f), Flag(f)});
      if (haltBetween) a.Emit(Op::HALT);
      a.Emit(Op::MOV, {Imm(f + 1), Flag(f + 1)});
      a.Emit(Op::RETURN);
    };
  }

  ScriptBook book;
  BoxCatcher boxes;
  std::unique_ptr<CScriptManager> manager;
};

INSTANTIATE_TEST_SUITE_P(Engines, ScriptManagerTest, ::testing::Values(Engine::Interpreter, Engine::Translator),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

TEST_P(ScriptManagerTest, HaltGivesOneFrameAndTheNextRunGoesOnAfterIt) {
  book.Add("main.c", Marking(3, true));
  ASSERT_EQ(manager->LoadScript("main.c", true), 0);
  EXPECT_EQ(book.passes, 2) << "a sizing pass and the real one";
  EXPECT_EQ(ScriptMemory::Instance().SizeOf(manager->CodeBase()), manager->images().back()->size);
  EXPECT_NE(manager->RunScript(), 0);
  EXPECT_EQ(FlagValue(3), 3);
  EXPECT_EQ(FlagValue(4), 0);
  EXPECT_EQ(manager->RunScript(), 0) << "the top level returned";
  EXPECT_EQ(FlagValue(4), 4);
  EXPECT_TRUE(boxes.shown.empty());
}

// The call is only a request until main.c halts. Then sub.c runs, sets flags 5 and 6 and returns,
// and main.c goes on from its halt within the same RunScript.
TEST_P(ScriptManagerTest, ACalledScriptRunsAtOnceAndItsCallerResumesAfterItsHalt) {
  book.Add("main.c", Requesting("CallScript", "sub.c", true, {2}));
  book.Add("sub.c", Marking(5, false));
  ASSERT_EQ(manager->LoadScript("main.c", true), 0);
  EXPECT_EQ(manager->RunScript(), 0) << "all in one run: the called script has no halt";
  EXPECT_EQ(FlagValue(6), 6);
  EXPECT_EQ(FlagValue(2), 2);
  EXPECT_EQ(FlagValue(9), 0) << "bErrorResult";
  EXPECT_EQ(Control().callDepth, 0);
  EXPECT_EQ(manager->images().size(), 1u);
}

// Run one goes through main.c and a.c and stops at b.c's halt, with two calls open and three
// images loaded. Run two ends b.c, then a.c sets flag 3 and main.c sets flag 2 as each caller
// resumes.
TEST_P(ScriptManagerTest, NestedCallsKeepEveryCallerOnTheOneStack) {
  book.Add("main.c", Requesting("CallScript", "a.c", true, {2}));
  book.Add("a.c", Requesting("CallScript", "b.c", true, {3}));
  book.Add("b.c", Marking(5, true));
  ASSERT_EQ(manager->LoadScript("main.c", true), 0);
  // Taken when the top level's return address is already on the stack. The stack grows upwards, so
  // popping that 4-byte word leaves sp - 4; another value would mean that a nested call left words
  // behind or took too many.
  const Addr sp = manager->SP();
  EXPECT_NE(manager->RunScript(), 0) << "b.c halts";
  EXPECT_EQ(Control().callDepth, 2);
  EXPECT_EQ(manager->images().size(), 3u);
  EXPECT_EQ(FlagValue(5), 5);
  EXPECT_EQ(FlagValue(3), 0);
  EXPECT_EQ(manager->RunScript(), 0);
  EXPECT_EQ(FlagValue(6), 6);
  EXPECT_EQ(FlagValue(3), 3) << "a.c went on after its halt";
  EXPECT_EQ(FlagValue(2), 2) << "and main.c after its own";
  EXPECT_EQ(manager->SP(), sp - 4) << "only the top level's return address was taken";
}

TEST_P(ScriptManagerTest, ErrorRestrainLetsTheCallerTestAMissingScript) {
  book.Add("main.c", [](Assembler& a, const NameTables& names) {
    Label sink = a.NewLabel();
    CallBuiltin(a, names, "SetErrorRestrain", {Imm(1)}, Ref(sink));
    // Requesting returns a source, which is called here to append its code to the same program.
    // The outer sink lands behind that code's RETURN and text, so it is not executed.
    Requesting("CallScript", "missing.c", true, {2})(a, names);
    a.Bind(sink);
    a.Raw(Imm(0));
  });
  ASSERT_EQ(manager->LoadScript("main.c", true), 0);
  EXPECT_EQ(manager->RunScript(), 0);
  EXPECT_EQ(FlagValue(2), 2) << "the caller continued";
  EXPECT_LT(FlagValue(9), 0) << "bErrorResult holds the load result";
  EXPECT_TRUE(boxes.shown.empty());
}

// Without restraint the loader reports the missing file first, then the call reports its own
// failure; main.c is not resumed, so flag 2 stays 0.
TEST_P(ScriptManagerTest, AFailedCallEndsTheGameWithBothBoxes) {
  book.Add("main.c", Requesting("CallScript", "missing.c", true, {2}));
  ASSERT_EQ(manager->LoadScript("main.c", true), 0);
  EXPECT_EQ(manager->RunScript(), 0);
  EXPECT_EQ(FlagValue(2), 0);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].caption, "スクリプト読み込みエラー");
  EXPECT_EQ(boxes.shown[0].text, "スクリプトファイルmissing.cがありませんでした。");
  EXPECT_EQ(boxes.shown[1].caption, "スクリプトエラー");
  EXPECT_EQ(boxes.shown[1].text, "CallScriptでスクリプトのロードに失敗しました。");
  EXPECT_EQ(Control().callDepth, 0);
}

// A jump must be followed by return and a call by halt. The wrong pairing ends the game with one
// box, and flag 5 staying 0 shows that next.c never ran.
TEST_P(ScriptManagerTest, ControlRequestsMisusedEndTheGame) {
  const struct {
    const char* builtin;
    bool halt;
    const char* caption;
    const char* text;
  } cases[] = {
      {"JumpScript", true, "スクリプトエラー", "JumpScript実行後は、haltでなくreturnしてください"},
      {"CallScript", false, "スクリプトエラー", "CallScript実行後は、returnでなくhaltしてください"},
  };
  book.Add("next.c", Marking(5, false));
  for (const auto& c : cases) {
    boxes.shown.clear();
    // Its constructor also resets the requests that the case before left in the global Control.
    auto m = std::make_unique<CScriptManager>(GetParam());
    m->SetCompiler(book.Factory());
    book.Add("main.c", Requesting(c.builtin, "next.c", c.halt, {2}));
    ASSERT_EQ(m->LoadScript("main.c", true), 0);
    EXPECT_EQ(m->RunScript(), 0) << c.builtin;
    EXPECT_EQ(FlagValue(5), 0) << c.builtin;
    ASSERT_EQ(boxes.shown.size(), 1u) << c.builtin;
    EXPECT_EQ(boxes.shown[0].caption, c.caption);
    EXPECT_EQ(boxes.shown[0].text, c.text);
  }
}

// main.c's return hands over to next.c within the same run. The image is replaced, not stacked:
// one remains, and flag 2, which main.c would set after its return, stays 0.
TEST_P(ScriptManagerTest, JumpReplacesTheScriptAtItsReturn) {
  book.Add("main.c", Requesting("JumpScript", "next.c", false, {2}));
  book.Add("next.c", Marking(5, true));
  ASSERT_EQ(manager->LoadScript("main.c", true), 0);
  EXPECT_NE(manager->RunScript(), 0) << "next.c runs at once and halts";
  EXPECT_EQ(FlagValue(5), 5);
  ASSERT_EQ(manager->images().size(), 1u);
  EXPECT_EQ(manager->images().back()->name, "next.c");
  EXPECT_EQ(manager->RunScript(), 0);
  EXPECT_EQ(FlagValue(2), 0);
}

// Restraint holds back the missing file's box but not the jump's own: main.c has already returned,
// so no caller is left to test the result.
TEST_P(ScriptManagerTest, AJumpToAMissingScriptShowsItsBoxWhateverRestrainSays) {
  book.Add("main.c", [](Assembler& a, const NameTables& names) {
    Label sink = a.NewLabel();
    CallBuiltin(a, names, "SetErrorRestrain", {Imm(1)}, Ref(sink));
    Requesting("JumpScript", "missing.c", false)(a, names);
    a.Bind(sink);
    a.Raw(Imm(0));
  });
  ASSERT_EQ(manager->LoadScript("main.c", true), 0);
  EXPECT_EQ(manager->RunScript(), 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "JumpScriptでスクリプトのロードに失敗しました。");
}

// Adds one to the given counter when destroyed, which makes the release of a module visible. The
// level ties a module to a call depth: 0 for the top script, 1 for a script it calls.
class CountedModule : public PluginModule {
 public:
  CountedModule(int32_t level, int* released) : PluginModule(level), released_(released) {}
  ~CountedModule() override { ++*released_; }

 private:
  int* released_;
};

// Quit only leaves a request, so sub.c runs on and sets flag 7. At its halt the game ends: neither
// the rest of sub.c nor main.c is resumed, and the level 0 module is released within RunScript.
TEST_P(ScriptManagerTest, QuitInACalledScriptReleasesEveryModuleAndEnds) {
  int released = 0;
  manager->AddPluginModule(std::make_unique<CountedModule>(0, &released));
  book.Add("main.c", Requesting("CallScript", "sub.c", true, {2}));
  book.Add("sub.c", [](Assembler& a, const NameTables& names) {
    Label sink = a.NewLabel();
    CallBuiltin(a, names, "Quit", {}, Ref(sink));
    a.Emit(Op::MOV, {Imm(7), Flag(7)});  // the script goes on until it stops
    a.Emit(Op::HALT);
    a.Emit(Op::MOV, {Imm(8), Flag(8)});
    a.Emit(Op::RETURN);
    a.Bind(sink);
    a.Raw(Imm(0));
  });
  ASSERT_EQ(manager->LoadScript("main.c", true), 0);
  EXPECT_EQ(manager->RunScript(), 0);
  EXPECT_EQ(FlagValue(7), 7);
  EXPECT_EQ(FlagValue(8), 0);
  EXPECT_EQ(FlagValue(2), 0);
  EXPECT_EQ(released, 1);
  EXPECT_TRUE(boxes.shown.empty());
}

// The level 1 module is added while sub.c is halted at depth 1 and goes when sub.c returns; the
// level 0 module stays, although main.c ends in that same run.
TEST_P(ScriptManagerTest, ACalledScriptsModulesGoWhenItReturns) {
  int callerReleased = 0, calleeReleased = 0;
  manager->AddPluginModule(std::make_unique<CountedModule>(0, &callerReleased));
  book.Add("main.c", Requesting("CallScript", "sub.c", true, {2}));
  book.Add("sub.c", Marking(5, true));
  ASSERT_EQ(manager->LoadScript("main.c", true), 0);
  EXPECT_NE(manager->RunScript(), 0);
  manager->AddPluginModule(std::make_unique<CountedModule>(1, &calleeReleased));  // as if sub.c imported it
  EXPECT_EQ(manager->RunScript(), 0);
  EXPECT_EQ(calleeReleased, 1);
  EXPECT_EQ(callerReleased, 0);
}

TEST_P(ScriptManagerTest, AFaultInACalledScriptIsReportedWithItsFileName) {
  book.Add("main.c", Requesting("CallScript", "faulty.c", true, {2}));
  book.Add("faulty.c", [](Assembler& a, const NameTables&) {
    Label sink = a.NewLabel();
    a.Emit(Op::DIV, {Imm(1), Imm(0), Ref(sink)});
    a.Emit(Op::RETURN);
    a.Bind(sink);
    a.Raw(Imm(0));
  });
  ASSERT_EQ(manager->LoadScript("main.c", true), 0);
  EXPECT_EQ(manager->RunScript(), 0);
  EXPECT_EQ(FlagValue(2), 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "スクリプトエラー");
  // rfind with position 0 can match only at the start, so this pins the file name and the message
  // but leaves the rest of the text open.
  EXPECT_EQ(boxes.shown[0].text.rfind("faulty.c : スクリプトの実行中に0で除算しました", 0), 0u) << boxes.shown[0].text;
  EXPECT_EQ(Utf8FromSjis(LastError()), boxes.shown[0].text);
}

// A missing file gives a negative result, a broken one its number of compile errors. Passing false
// holds back the missing file's box but not the compile error's, while errorRestrain silences
// both.
TEST_P(ScriptManagerTest, LoadFailuresAndTheirBoxes) {
  book.AddBroken("broken.c", 3);
  EXPECT_LT(manager->LoadScript("missing.c", false), 0);
  EXPECT_TRUE(boxes.shown.empty()) << "not reported when not asked";
  EXPECT_EQ(manager->LoadScript("broken.c", false), 3);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "スクリプト");
  EXPECT_EQ(boxes.shown[0].text, "コンパイルエラーが発生しました。(エラー内容はCompileError.txtを参照のこと)");
  Control().errorRestrain = true;
  EXPECT_LT(manager->LoadScript("missing.c", true), 0);
  EXPECT_EQ(manager->LoadScript("broken.c", true), 3);
  EXPECT_EQ(boxes.shown.size(), 1u) << "restrained";
  EXPECT_TRUE(manager->images().empty());
  EXPECT_EQ(manager->RunScript(), 0) << "nothing to run";
  EXPECT_EQ(Control().requestedName, "broken.c");
}

// A buffer size of 0, as set in SetUp, costs a measuring pass first. With a fixed size one pass is
// enough, and the image takes all 4096 bytes however short the program is.
TEST_P(ScriptManagerTest, AFixedCodeBufferTakesTheOneRealPass) {
  book.Add("main.c", Marking(3, false));
  manager->SetCodeBufferSize(4096);
  ASSERT_EQ(manager->LoadScript("main.c", true), 0);
  EXPECT_EQ(book.passes, 1);
  EXPECT_EQ(manager->images().back()->size, 4096u);
  EXPECT_EQ(manager->RunScript(), 0);
  EXPECT_EQ(FlagValue(4), 4);
}

// Control is global, so it is filled with leftovers first; the cleared values found afterwards
// then come from the constructor.
TEST(ScriptManager, ConstructionResetsTheRequestsAndRegistersItsNames) {
  Control().request = kRequestQuit;
  Control().callDepth = 3;
  Control().errorRestrain = true;
  CScriptManager m;
  EXPECT_EQ(Control().request, kRequestNone);
  EXPECT_EQ(Control().callDepth, 0);
  EXPECT_FALSE(Control().errorRestrain);
  ASSERT_EQ(m.names().builtins().size(), 4u);
  EXPECT_EQ(m.names().builtins()[0].name, "CallScript");
  EXPECT_EQ(m.names().builtins()[3].name, "SetErrorRestrain");
  ASSERT_EQ(m.names().variables().size(), 1u);
  EXPECT_EQ(m.names().variables()[0].name, "bErrorResult");
  EXPECT_TRUE(ScriptMemory::Instance().IsWritable(m.names().variables()[0].address, 4));
  EXPECT_EQ(m.ErrorResult(), 0);
  EXPECT_EQ(m.StackTop() - m.StackBottom(), 4 * CScriptManager::kStackWords);
}

}  // namespace
}  // namespace tv::test
