// tvc: compiles a script file as the player does (measure, allocate the exact
// image, emit), writes "CompileError.txt" and optionally "debug_asm.txt",
// prints a summary, and can run the image headless on either engine.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/file.h"
#include "files/paths.h"
#include "files/shift_jis.h"
#include "language/script_build.h"
#include "runtime/engine_builtins.h"
#include "runtime/name_tables.h"
#include "tools/tvc/run_step.h"

namespace {

void Usage() {
  std::fputs(
      "usage: tvc [options] script.c\n"
      "  -l            write the listing debug_asm.txt\n"
      "  -r            run the compiled image\n"
      "  -e ENGINE     interpreter or translator (default: the player's)\n"
      "  -f N          when running, resume after up to N halts (default 0)\n"
      "  -s BYTES      compile into a buffer of this size instead of measuring\n"
      "  -C DIR        the game folder (default: the current directory)\n"
      "  -g NAME[:N]   after the run, print N words (default 1) of global NAME\n",
      stderr);
}

struct Watch {
  std::string name;
  uint32_t words = 1;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace tv;
  ScriptBuildOptions options;
  bool run = false;
  Engine engine = kDefaultEngine;
  uint32_t resume = 0;
  std::vector<Watch> watches;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "-l") {
      options.listing = true;
    } else if (a == "-r") {
      run = true;
    } else if (a == "-e") {
      std::string e = value();
      if (e != "interpreter" && e != "translator") {
        Usage();
        return 2;
      }
      engine = e == "translator" ? Engine::Translator : Engine::Interpreter;
    } else if (a == "-f") {
      resume = static_cast<uint32_t>(std::strtoul(value(), nullptr, 0));
    } else if (a == "-s") {
      options.bufferSize = static_cast<uint32_t>(std::strtoul(value(), nullptr, 0));
    } else if (a == "-C") {
      SetCurrentDirectory(SystemPathFromHost(value()));
    } else if (a == "-g") {
      std::string wanted = value();
      Watch w;
      size_t colon = wanted.find(':');
      w.name = SjisFromUtf8(wanted.substr(0, colon));
      if (colon != std::string::npos) w.words = static_cast<uint32_t>(std::strtoul(wanted.c_str() + colon + 1, nullptr, 0));
      watches.push_back(w);
    } else if (a[0] == '-' || file != nullptr) {
      Usage();
      return 2;
    } else {
      file = argv[i];
    }
  }
  if (file == nullptr) {
    Usage();
    return 2;
  }
  if (engine == Engine::Translator && !TranslatorAvailable()) {
    std::fputs("tvc: no translator on this host\n", stderr);
    return 2;
  }

  NameTables names;
  for (const EngineBuiltin& b : kEngineBuiltins)
    if (b.name != nullptr && b.handler != nullptr) names.RegisterFunction(b.name, b.handler);
  CompileEnvironment environment;
  environment.names = &names;

  const std::string source = SjisFromUtf8(file);
  CompiledScript script = BuildScript(source, environment, options);
  if (script.result < 0) {
    std::fprintf(stderr, "tvc: %s\n", Utf8FromSjis(Sjis("スクリプトファイル") + source + Sjis("がありませんでした。")).c_str());
    return 2;
  }
  if (script.result > 0) {
    std::vector<uint8_t> text;
    CFile errors;
    if (errors.ReadToVector("CompileError.txt", text) == 0)
      std::fprintf(stderr, "%s\n", Utf8FromSjis(std::string(text.begin(), text.end())).c_str());
    std::fprintf(stderr, "tvc: %s: %d error(s)\n", file, script.result);
    return 1;
  }
  std::printf("%s: %u bytes (instructions %u, data %u)\n", file, script.size, script.codeLength,
              script.size - script.codeLength);
  if (!run) return 0;

  RunOutcome outcome = RunCompiledScript(script, engine, resume);
  const char* how = outcome.result == 0 ? "returned" : outcome.result == 1 ? "halted" : "faulted";
  std::printf("run (%s): %s after %u resumed halt(s), RET %d\n",
              engine == Engine::Translator ? "translator" : "interpreter", how, outcome.halts, outcome.ret);
  if (!outcome.fault.empty()) std::printf("%s\n", outcome.fault.c_str());
  for (const Watch& w : watches) {
    auto at = script.compiler->FindGlobal(w.name);
    if (!at) {
      std::printf("%s: no such global\n", Utf8FromSjis(w.name).c_str());
      continue;
    }
    std::printf("%s =", Utf8FromSjis(w.name).c_str());
    for (uint32_t k = 0; k < w.words; ++k) {
      Addr word = *at + 4 * k;
      if (!ScriptMemory::Instance().IsReadable(word, 4)) break;
      std::printf(" %d", LoadWord(word));
    }
    std::printf("\n");
  }
  return outcome.result == VMContext::kFault ? 3 : 0;
}
