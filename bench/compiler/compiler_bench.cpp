// Three programs (recursive fib(32), a 3000 x 3000 loop summing (i*j) % 7,
// five sieves of 2,000,000) in the script language on both engines, in C at
// -O0 and -O2, in Lua 5.4 and LuaJIT; then the ratios. Also the time to
// compile a 100,000-line script with both passes.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "files/paths.h"
#include "language/script_build.h"
#include "runtime/name_tables.h"
#include "tools/tvc/run_step.h"

extern "C" {
int c_fib_O0(int);
int c_fib_O2(int);
int c_loop_O0(int);
int c_loop_O2(int);
int c_sieve_O0(int, int);
int c_sieve_O2(int, int);
extern char** environ;
}

namespace {

// One benchmark as script and Lua source, with the result that every engine must reach. The C
// version is not held here: C() picks it by the first letter of the name.
struct Program {
  const char* name;
  const char* script;
  const char* lua;
  int expected;
};

// The script versions leave their result in the global r, which Script() reads back, while the Lua
// versions assert it themselves. The sizes are written into both sources and again in C(), so a
// change has to be made in all three places along with the expected value.
const Program kPrograms[] = {
    {"fib",
     "int r;\r\nint fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\r\n"
     "void main() { r = fib(32); }\r\n",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "assert(fib(32) == 2178309)\n",
     2178309},
    {"loop",
     "int r;\r\nvoid main() {\r\n  int i, j, s;\r\n  s = 0;\r\n"
     "  for (i = 0; i < 3000; i++) for (j = 0; j < 3000; j++) s = s + (i * j) % 7;\r\n  r = s;\r\n}\r\n",
     "local s = 0\nfor i = 0, 2999 do for j = 0, 2999 do s = s + (i * j) % 7 end end\nassert(s == 23135141)\n",
     23135141},
    {"sieve",
     "int flags[2000001]; int r;\r\nvoid main() {\r\n  int rep, i, j, count, n;\r\n  n = 2000000;\r\n"
     "  for (rep = 0; rep < 5; rep++) {\r\n    for (i = 2; i <= n; i++) flags[i] = 1;\r\n    count = 0;\r\n"
     "    for (i = 2; i <= n; i++) {\r\n      if (flags[i]) {\r\n        count++;\r\n"
     "        for (j = i + i; j <= n; j = j + i) flags[j] = 0;\r\n      }\r\n    }\r\n  }\r\n  r = count;\r\n}\r\n",
     "local n, count = 2000000, 0\nlocal flags = {}\nfor rep = 1, 5 do\n  for i = 2, n do flags[i] = true end\n"
     "  count = 0\n  for i = 2, n do\n    if flags[i] then\n      count = count + 1\n"
     "      for j = i + i, n, i do flags[j] = false end\n    end\n  end\nend\nassert(count == 148933)\n",
     148933},
};

// Creates the folder on the first call and makes it the current directory of the file layer, so
// BuildScript finds the sources by their bare names. The path is kept for the life of the process,
// and main removes the folder at the end.
std::filesystem::path WorkDir() {
  static const std::filesystem::path dir = [] {
    char pattern[] = "/tmp/tv-compiler-bench-XXXXXX";
    std::filesystem::path d = ::mkdtemp(pattern);
    tv::SetCurrentDirectory(tv::SystemPathFromHost(d.string()));
    return d;
  }();
  return dir;
}

void WriteFile(const std::string& name, const std::string& text) {
  std::ofstream(WorkDir() / name, std::ios::binary) << text;
}

// Times only the run. Each iteration compiles a new CompiledScript with the timer paused, so no
// run starts from the globals an earlier one left behind.
void Script(benchmark::State& state, const Program& p, tv::Engine engine) {
  // A skipped run is not recorded by RatioReporter, so the translator's columns then print as
  // zero.
  if (engine == tv::Engine::Translator && !tv::TranslatorAvailable()) {
    state.SkipWithError("no translator");
    return;
  }
  tv::NameTables names;
  tv::CompileEnvironment environment;
  environment.names = &names;
  WriteFile(std::string(p.name) + ".c", p.script);
  for (auto _ : state) {
    state.PauseTiming();
    tv::CompiledScript s = tv::BuildScript(std::string(p.name) + ".c", environment);
    if (s.result != 0) {
      state.SkipWithError("compile failed");
      return;
    }
    state.ResumeTiming();
    tv::RunOutcome out = tv::RunCompiledScript(s, engine);
    state.PauseTiming();
    // The test of out.result comes first, so r is only looked up after a run that ended normally.
    if (out.result != 0 || tv::LoadWord(*s.compiler->FindGlobal("r")) != p.expected) {
      state.SkipWithError(("wrong result " + out.fault).c_str());
      return;
    }
    // The timer has to be running again when the loop asks for its next iteration, hence the
    // resume after the check.
    state.ResumeTiming();
  }
}

void C(benchmark::State& state, const Program& p, bool optimized) {
  // Volatile makes each argument a real load, so the calls cannot be specialized for known sizes.
  volatile int fibN = 32, loopN = 3000, sieveN = 2000000, repeat = 5;
  for (auto _ : state) {
    int r = 0;
    // Only the first letter decides: 'f' is fib, 'l' is loop, and anything else runs the sieve. A
    // new program needs a letter and a case of its own.
    switch (p.name[0]) {
      case 'f': r = optimized ? c_fib_O2(fibN) : c_fib_O0(fibN); break;
      case 'l': r = optimized ? c_loop_O2(loopN) : c_loop_O0(loopN); break;
      default: r = optimized ? c_sieve_O2(sieveN, repeat) : c_sieve_O0(sieveN, repeat); break;
    }
    if (r != p.expected) state.SkipWithError("wrong result");
    benchmark::DoNotOptimize(r);
  }
}

// Times a whole interpreter process per iteration, so its start-up and the parsing of the source
// count as well, unlike in Script() and C(). A failed assert in the source ends the interpreter
// with a non-zero status, which is how a wrong result is noticed here.
void Lua(benchmark::State& state, const Program& p, const char* interpreter) {
  const std::string file = (WorkDir() / (std::string(p.name) + ".lua")).string();
  WriteFile(std::string(p.name) + ".lua", p.lua);
  for (auto _ : state) {
    pid_t pid;
    char* argv[] = {const_cast<char*>(interpreter), const_cast<char*>(file.c_str()), nullptr};
    int status = 0;
    // The order matters: pid is only valid after a successful spawn, and status only after
    // waitpid. The interpreter is looked up through PATH, so one that is not installed ends up
    // here too.
    if (posix_spawnp(&pid, interpreter, nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) < 0 ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError((std::string(interpreter) + " failed or is missing").c_str());
      return;
    }
  }
}

// A script of 100,000 lines: functions with locals, loops, calls and
// expressions of every level.
std::string HundredThousandLines() {
  std::string s = "int g[16]; int total;\r\n";
  int lines = 1, f = 0;
  while (lines + 12 <= 99990) {
    s += "int f" + std::to_string(f) + "(int a, int b) {\r\n  int i, k, t[4];\r\n  k = 0;\r\n";
    s += "  for (i = 0; i < a; i++) {\r\n    t[i % 4] = (a * b + i) % 7 - (b << 2) / 3;\r\n";
    s += "    if (t[i % 4] > (k & 3)) k = k + t[i % 4]; else k = k - 1;\r\n  }\r\n";
    s += "  g[a % 16] = k + \"text\" - \"text\";\r\n  alt { case k < 0: k = -k; default: k++; }\r\n";
    // Each function calls the one before it, so f1 returns k + f0(1, 2), and f0 ends the chain
    // with 0. Every call therefore refers to a function already defined.
    s += "  while (k > 100) k = k / 2;\r\n  return k + " + (f > 0 ? "f" + std::to_string(f - 1) + "(1, 2)" : "0") + ";\r\n}\r\n";
    lines += 13;
    ++f;
  }
  // After the loop f is one past the last function, so main calls f - 1, which reaches all the
  // others through the chain.
  s += "void main() {\r\n  total = f" + std::to_string(f - 1) + "(3, 4);\r\n}\r\n";
  lines += 3;
  while (lines++ < 100000) s += "// padding\r\n";
  return s;
}

// Writes the source once before the loop; each iteration is then a full BuildScript from the file
// name to the finished image.
void Compile100k(benchmark::State& state) {
  WriteFile("big.c", HundredThousandLines());
  tv::NameTables names;
  tv::CompileEnvironment environment;
  environment.names = &names;
  for (auto _ : state) {
    tv::CompiledScript s = tv::BuildScript("big.c", environment);
    if (s.result != 0) {
      // The first line of the compiler's error file goes into the benchmark's message, because the
      // folder is gone once the program ends.
      std::ifstream errors(WorkDir() / "CompileError.txt");
      std::string first;
      std::getline(errors, first);
      state.SkipWithError(("compile failed: " + first).c_str());
      return;
    }
    benchmark::DoNotOptimize(s.image);
  }
  state.counters["lines"] = 100000;
}

// Prints the table of ratios after the usual output.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration) {
        // With repetitions the best run counts: the machine is shared.
        std::string name = r.benchmark_name();
        // Cuts the suffixes the library appends: "translator/fib/iterations:3/real_time" becomes
        // "translator/fib", the key Finalize looks up. A name without the suffix gives npos and
        // stays whole.
        name = name.substr(0, name.find("/iterations"));
        auto [it, added] = seconds_.emplace(name, r.GetAdjustedRealTime());
        if (!added && r.GetAdjustedRealTime() < it->second) it->second = r.GetAdjustedRealTime();
      }
    ConsoleReporter::ReportRuns(runs);
  }
  // Builds each row from the keys "kind/program", so the kinds named here must match those
  // registered in main.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-6s %10s %10s %10s %10s %10s %10s | %9s %9s %9s\n", "ms", "transl.", "interp.", "C -O0", "C -O2",
                "Lua 5.4", "LuaJIT", "tr/C-O0", "tr/JIT", "in/Lua");
    for (const Program& p : kPrograms) {
      auto t = [&](const std::string& kind) {
        // A benchmark that was filtered out, skipped or failed has no entry and shows as 0.0; a
        // ratio over such a value is also 0.0 instead of a division by zero.
        auto it = seconds_.find(kind + "/" + p.name);
        return it == seconds_.end() ? 0.0 : it->second;
      };
      double tr = t("translator"), in = t("interpreter"), c0 = t("c-O0"), c2 = t("c-O2"), lua = t("lua5.4"), jit = t("luajit");
      auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
      std::printf("%-6s %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f | %9.2f %9.2f %9.2f\n", p.name, tr, in, c0, c2, lua, jit,
                  ratio(tr, c0), ratio(tr, jit), ratio(in, lua));
    }
  }

 private:
  std::map<std::string, double> seconds_;  // in the benchmarks' unit, milliseconds
};

}  // namespace

int main(int argc, char** argv) {
  for (const Program& p : kPrograms) {
    // The lambdas run long after this loop, so they capture a pointer into the static table and
    // not the loop's reference.
    const Program* q = &p;
    auto reg = [&](const std::string& kind, auto fn) {
      // Real time is needed for the Lua runs: the work happens in a child process, whose CPU time
      // is not counted as this process's own. Using it for all kinds keeps the ratios comparable.
      benchmark::RegisterBenchmark((kind + "/" + p.name).c_str(), fn)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
    };
    reg("translator", [q](benchmark::State& s) { Script(s, *q, tv::Engine::Translator); });
    reg("interpreter", [q](benchmark::State& s) { Script(s, *q, tv::Engine::Interpreter); });
    reg("c-O0", [q](benchmark::State& s) { C(s, *q, false); });
    reg("c-O2", [q](benchmark::State& s) { C(s, *q, true); });
    reg("lua5.4", [q](benchmark::State& s) { Lua(s, *q, "lua5.4"); });
    reg("luajit", [q](benchmark::State& s) { Lua(s, *q, "luajit"); });
  }
  benchmark::RegisterBenchmark("compile/100000-lines", Compile100k)->Unit(benchmark::kMillisecond)->Iterations(5);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(WorkDir());
  return 0;
}
