// Running a compiled script headless: the one place where the tool starts the
// machine, so a fuller engine can take its place later.
#pragma once

#include <cstdint>
#include <string>

#include "language/script_build.h"
#include "language/vm_context.h"

namespace tv {

struct RunOutcome {
  int result = 0;      // 0 returned, 1 halted, VMContext::kFault
  Word ret = 0;        // the RET register after the run
  uint32_t halts = 0;  // halts that were resumed
  std::string fault;   // the fault in the system's words (UTF-8), if any
};

// Runs from the image's start with the return address 0 on a fresh stack,
// resuming after up to `resumeHalts` halts.
RunOutcome RunCompiledScript(const CompiledScript& script, Engine engine, uint32_t resumeHalts = 0);

}  // namespace tv
