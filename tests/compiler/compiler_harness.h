// Game folders made by a test, compiled as the player compiles, and run on
// both engines.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "files/paths.h"
#include "files/shift_jis.h"
#include "language/script_build.h"
#include "tests/support/current_folder.h"
#include "runtime/name_tables.h"
#include "tools/tvc/run_step.h"

namespace tv::test {

// Source text as tests write it: UTF-8 with \n; files get CP932 and CR LF.
inline std::string SourceBytes(std::string_view text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return SjisFromUtf8(crlf);
}

// The test's game folder, with sources written as the compiler reads them.
class GameFolder : public CurrentFolder {
 public:
  void Source(const std::string& name, std::string_view text) const { Write(name, SourceBytes(text)); }
};

inline const char* EngineLabel(Engine e) { return e == Engine::Translator ? "Translator" : "Interpreter"; }

inline std::vector<Engine> Engines() {
  std::vector<Engine> out{Engine::Interpreter};
  if (TranslatorAvailable()) out.push_back(Engine::Translator);
  return out;
}

// One program compiled and run once per engine; every global is compared
// between the engines.
struct Ran {
  int compileResult = -1;
  std::vector<RunOutcome> outcomes;  // per engine, in Engines() order
  std::map<std::string, std::vector<Word>> globals;  // from the first engine

  Word Global(const std::string& name, size_t index = 0) const {
    auto it = globals.find(SjisFromUtf8(name));
    if (it == globals.end() || index >= it->second.size()) {
      ADD_FAILURE() << "no global " << name << "[" << index << "]";
      return 0;
    }
    return it->second[index];
  }
};

class CompilerTest : public ::testing::Test {
 protected:
  NameTables names;
  CompileEnvironment Environment() {
    CompileEnvironment e;
    e.names = &names;
    e.import = importer;
    return e;
  }
  std::function<int(std::string_view)> importer;

  CompiledScript Build(std::string_view text, const ScriptBuildOptions& options = {}) {
    folder.Source("script/gamestart.c", text);
    return BuildScript("script/gamestart.c", Environment(), options);
  }

  // Compiles and runs `text` on every engine; `watch` names the globals
  // (name or name:count) to read and compare.
  Ran Run(std::string_view text, const std::vector<std::string>& watch, uint32_t resumeHalts = 0) {
    Ran ran;
    for (Engine engine : Engines()) {
      CompiledScript script = Build(text);
      ran.compileResult = script.result;
      if (script.result != 0) {
        ADD_FAILURE() << "compile result " << script.result << "\n" << Utf8FromSjis(folder.Read("CompileError.txt"));
        return ran;
      }
      ran.outcomes.push_back(RunCompiledScript(script, engine, resumeHalts));
      std::map<std::string, std::vector<Word>> values;
      for (const std::string& w : watch) {
        size_t colon = w.find(':');
        std::string name = SjisFromUtf8(w.substr(0, colon));
        size_t count = colon == std::string::npos ? 1 : std::stoul(w.substr(colon + 1));
        auto at = script.compiler->FindGlobal(name);
        if (!at) {
          ADD_FAILURE() << "no global " << w;
          continue;
        }
        for (size_t i = 0; i < count; ++i) values[name].push_back(LoadWord(*at + 4 * static_cast<uint32_t>(i)));
      }
      if (ran.outcomes.size() == 1) {
        ran.globals = values;
      } else {
        EXPECT_EQ(values, ran.globals) << "engines disagree on globals";
        EXPECT_EQ(ran.outcomes.back().result, ran.outcomes.front().result) << "engines disagree on the result";
        EXPECT_EQ(ran.outcomes.back().ret, ran.outcomes.front().ret) << "engines disagree on RET";
        EXPECT_EQ(ran.outcomes.back().fault, ran.outcomes.front().fault);
      }
    }
    return ran;
  }

  // The error file after compiling `text` (which must fail), as UTF-8.
  std::string Errors(std::string_view text) {
    CompiledScript script = Build(text);
    EXPECT_GT(script.result, 0) << text;
    return Utf8FromSjis(folder.Read("CompileError.txt"));
  }

  GameFolder folder;
};

}  // namespace tv::test
