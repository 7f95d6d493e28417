// A context with one loaded image, for running assembled programs in tests.
#pragma once

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "language/native_translator.h"
#include "language/vm_context.h"
#include "tests/support/assembler.h"

namespace tv::test {

inline const char* EngineName(Engine e) { return e == Engine::Translator ? "Translator" : "Interpreter"; }

class Machine {
 public:
  explicit Machine(uint32_t stackWords = 16384) { ctx.SetStackSize(stackWords); }
  ~Machine() {
    exe.reset();
    ScriptMemory::Instance().Free(image);
  }

  // Places the program at a fresh block (or at `at`), prepares it for the
  // engine and sets up a top-level run: IP at the start, return address 0.
  int Load(const Assembler& program, Engine engine, uint32_t extraBytes = 64) {
    exe.reset();
    if (image == 0) image = ScriptMemory::Instance().Allocate(program.Size() + extraBytes);
    program.WriteTo(image);
    int result = 1;
    exe = ctx.Prepare(image, program.CodeSize(), engine, &result);
    std::memset(HostPtr(ctx.StackBottom()), 0, ctx.StackTop() - ctx.StackBottom());
    ctx.SetSP(ctx.StackBottom());
    ctx.SetRET(0);
    ctx.SetIP(image);
    ctx.PushZero();
    return result;
  }
  Word WordAt(uint32_t byteOffset) const { return LoadWord(image + byteOffset); }
  static uint32_t LabelOffset(const Assembler& program, Label l) {
    // Link at 0 and read the label through a reference to it.
    Assembler probe = program;
    probe.Raw(Ref(l));
    return probe.Link(0).back();
  }

  VMContext ctx;
  Addr image = 0;
  std::unique_ptr<ExecutableImage> exe;
};

// Runs the machine until a stop that another thread requests once the word
// at `count` has reached 100000, and clears the request; Run's result.
inline int RunUntilStopped(Machine& m, Addr count) {
  std::atomic<bool> ended{false};
  std::thread stopper([&] {
    while (*static_cast<volatile Word*>(HostPtr(count)) < 100000 && !ended) std::this_thread::yield();
    VMContext::RequestStop();
  });
  const int result = m.ctx.Run();
  ended = true;
  stopper.join();
  VMContext::ClearStopRequest();
  return result;
}

}  // namespace tv::test
