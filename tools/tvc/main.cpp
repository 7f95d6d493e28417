// tvc: compiles a script file as the player does (every built-in and host
// variable of the game engine known, measure, allocate the exact image,
// emit), writes "CompileError.txt" and optionally "debug_asm.txt", prints a
// summary, and can run the image headless on either engine.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "files/file.h"
#include "files/paths.h"
#include "files/shift_jis.h"
#include "language/script_build.h"
#include "runtime/compile_report.h"
#include "runtime/script_engine.h"
#include "tools/tvc/engine_run.h"
#include "tools/tvc/line_ends.h"
#include "tools/tvc/run_step.h"

namespace {

// Goes to standard output for -h and to standard error for bad arguments. The exit statuses listed
// here must stay in step with the returns in main.
constexpr char kUsage[] =
    "usage: tvc [options] script.c\n"
    "       tvc --fix-line-ends FILE...\n"
    "Compiles a script as the player does: every built-in, host variable\n"
    "(gameflag, gameflag2, string, bErrorResult) and script-manager function is\n"
    "known. Errors go to CompileError.txt in the game folder and to standard error.\n"
    "  -n            only check: print the errors, leave no CompileError.txt behind\n"
    "  -l            write the listing debug_asm.txt\n"
    "  -r            run the compiled image on a bare machine\n"
    "  -E            run the script through the game engine (headless, SDL's dummy\n"
    "                drivers: pictures load), CallScript/JumpScript included\n"
    "  -e ENGINE     interpreter or translator (default: the player's)\n"
    "  -f N          when running, resume after up to N halts (with -E: run N more\n"
    "                frames) (default 0)\n"
    "  -s BYTES      compile into a buffer of this size instead of measuring\n"
    "  -C DIR        the game folder (default: the current directory)\n"
    "  -g NAME[:N]   after a run (-r), print N words (default 1) of global NAME\n"
    "  --fix-line-ends FILE...  rewrite each file with CR LF line ends (scripts\n"
    "                must have them), in place: written beside, then renamed\n"
    "  -h, --help    this text\n"
    "What it prints:\n"
    "  FILE: B bytes (instructions I, data D)   the image's size, split into the\n"
    "                code and the globals and literals after it\n"
    "  run (ENGINE): HOW after H resumed halt(s), RET R\n"
    "                HOW is returned (main ended), halted (stopped at a halt after\n"
    "                the -f resumes) or faulted (the fault follows); H is how many\n"
    "                halts were resumed; RET is the machine's result register, the\n"
    "                value of the last return or function result\n"
    "  engine (ENGINE): ended | faulted | still running after F frame(s)\n"
    "Exit status: 0 success, 1 compile errors or a failed run, 2 usage or a\n"
    "missing file, 3 a fault of the machine.\n";

void Usage(FILE* to) { std::fputs(kUsage, to); }

// One -g request: the global's name in Shift-JIS, as FindGlobal gets it, and how many 4-byte words
// to print from there.
struct Watch {
  std::string name;
  uint32_t words = 1;
};

// Keeps the file named `name` in the game folder as it was, for -n.
class KeptFile {
 public:
  // A file that cannot be read leaves before_ without a value, which the destructor takes as "was
  // not there". An empty file that was read holds an empty string instead and is written back
  // empty.
  explicit KeptFile(const char* name) : name_(name) {
    std::vector<uint8_t> bytes;
    tv::CFile f;
    if (f.ReadToVector(name, bytes) == 0) before_ = std::string(bytes.begin(), bytes.end());
  }
  // Runs when main returns, so after the compile and after the report has been read and printed.
  // The path is worked out here, not in the constructor, so the current directory must be the same
  // at both times.
  ~KeptFile() {
    std::string host = tv::HostPathFromSystem(tv::MakeFullPath(name_));
    if (!before_) {
      std::remove(host.c_str());
      return;
    }
    if (FILE* f = std::fopen(host.c_str(), "wb")) {
      std::fwrite(before_->data(), 1, before_->size(), f);
      std::fclose(f);
    }
  }

 private:
  // Not copied: the characters must outlive this object, as the literal passed by main does.
  const char* name_;
  std::optional<std::string> before_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace tv;
  ScriptBuildOptions options;
  bool run = false;
  bool throughEngine = false;
  bool checkOnly = false;
  Engine engine = kDefaultEngine;
  uint32_t resume = 0;
  std::vector<Watch> watches;
  const char* file = nullptr;
  // Recognised only as the first argument; everything after it is taken as a file name, even one
  // that starts with a dash.
  if (argc >= 2 && std::strcmp(argv[1], "--fix-line-ends") == 0) {
    if (argc == 2) {
      Usage(stderr);
      return 2;
    }
    return FixLineEnds(std::vector<std::string>(argv + 2, argv + argc));
  }
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Steps i past the value, so the loop does not read it again as an option or as the script.
    // With no argument left it exits with 2 and does not return to the caller.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        Usage(stderr);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "-h" || a == "--help") {
      Usage(stdout);
      return 0;
    } else if (a == "-n") {
      checkOnly = true;
    } else if (a == "-l") {
      options.listing = true;
    } else if (a == "-r") {
      run = true;
    } else if (a == "-E") {
      throughEngine = true;
    } else if (a == "-e") {
      std::string e = value();
      if (e != "interpreter" && e != "translator") {
        Usage(stderr);
        return 2;
      }
      engine = e == "translator" ? Engine::Translator : Engine::Interpreter;
    } else if (a == "-f") {
      // Base 0 accepts decimal, hexadecimal and octal: 16, 0x10 and 020 all give sixteen. Text
      // that is no number gives 0.
      resume = static_cast<uint32_t>(std::strtoul(value(), nullptr, 0));
    } else if (a == "-s") {
      options.bufferSize = static_cast<uint32_t>(std::strtoul(value(), nullptr, 0));
    } else if (a == "-C") {
      // The system's paths are absolute; a relative folder is the shell's.
      const char* dir = value();
      // Given a null buffer, realpath allocates the result, which is freed below once the
      // directory is set. It also fails on a path that does not exist.
      char* full = realpath(dir, nullptr);
      if (full == nullptr) {
        std::fprintf(stderr, "tvc: %s: %s\n", dir, std::strerror(errno));
        return 2;
      }
      SetCurrentDirectory(SystemPathFromHost(full));
      std::free(full);
    } else if (a == "-g") {
      std::string wanted = value();
      Watch w;
      size_t colon = wanted.find(':');
      w.name = SjisFromUtf8(wanted.substr(0, colon));
      // "score:3" gives the name score and 3 words. Without a colon, substr has taken the whole
      // text and words keeps its default of 1.
      if (colon != std::string::npos) w.words = static_cast<uint32_t>(std::strtoul(wanted.c_str() + colon + 1, nullptr, 0));
      watches.push_back(w);
    } else if (a[0] == '-' || file != nullptr) {
      Usage(stderr);
      return 2;
    } else {
      file = argv[i];
    }
  }
  if (file == nullptr) {
    Usage(stderr);
    return 2;
  }
  // Tested after the loop so that it covers the default engine as well as one named with -e.
  if (engine == Engine::Translator && !TranslatorAvailable()) {
    std::fputs("tvc: no translator on this host\n", stderr);
    return 2;
  }
  if (checkOnly && (run || throughEngine || options.listing)) {
    std::fputs("tvc: -n only checks; it runs nothing and writes no listing\n", stderr);
    return 2;
  }
  // The optional builds the keeper for -n alone, yet lets it live until main returns. It must come
  // after -C has set the folder and before anything compiles.
  std::optional<KeptFile> keep;
  if (checkOnly) keep.emplace("CompileError.txt");
  const std::string source = SjisFromUtf8(file);

  if (throughEngine) {
    EngineRunOptions o;
    o.engine = engine;
    // -f counts resumes after the first stop while the engine counts frames, so -f 0 runs one
    // frame and -f 4 at most five.
    o.frames = resume + 1;
    o.bufferSize = options.bufferSize;
    o.listing = options.listing;
    EngineRunOutcome r = RunThroughEngine(source, o);
    // The same split as for script.result below: negative exits with 2, positive with 1.
    if (r.load != 0) return r.load < 0 ? 2 : 1;
    std::printf("engine (%s): %s after %u frame(s)\n", engine == Engine::Translator ? "translator" : "interpreter",
                r.faulted ? "faulted" : r.ended ? "ended" : "still running", r.frames);
    // A fault is tested first, so it exits with 3 even when a failure box was shown too. A run
    // that ended normally or is still going exits with 1 if a box was shown on the way.
    return r.faulted ? 3 : r.failed ? 1 : 0;
  }

  // The game engine's names: built-ins, host variables and the manager's
  // own functions, exactly what the player's scripts see.
  CScriptEngine names(engine);
  CompileEnvironment environment;
  // Only a pointer is stored, so names must stay alive while the environment is in use.
  environment.names = &names.names();

  CompiledScript script = BuildScript(source, environment, options);
  if (script.result < 0) {
    std::fprintf(stderr, "tvc: %s\n", Utf8FromSjis(Sjis("スクリプトファイル") + source + Sjis("がありませんでした。")).c_str());
    return 2;
  }
  // A positive result is the number of errors, a negative one a script that was not found.
  if (script.result > 0) {
    CompileReport report = ReadCompileReport(source);
    // The error file is put back or removed on return, so for -n the report carries no path to it.
    if (checkOnly) report.errorFileHost.clear();
    PrintCompileReport("tvc", report);
    std::fprintf(stderr, "tvc: %s: %d error(s)\n", file, script.result);
    return 1;
  }
  // The data size is what follows the instructions: an image of 120 bytes with 100 of code has 20
  // of data.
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
      // Words are 4 bytes apart, so NAME:3 reads at offsets 0, 4 and 8. A count that leads out of
      // readable memory ends the line early.
      Addr word = *at + 4 * k;
      if (!ScriptMemory::Instance().IsReadable(word, 4)) break;
      std::printf(" %d", LoadWord(word));
    }
    std::printf("\n");
  }
  // A script still halted when the resumes are used up counts as success; only a fault changes the
  // status.
  return outcome.result == VMContext::kFault ? 3 : 0;
}
