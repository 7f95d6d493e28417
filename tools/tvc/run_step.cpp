/*
 * Runs a compiled image on a machine of its own: stack, start address and return address are set
 * first, then Run is repeated over halts.
 */
#include "tools/tvc/run_step.h"

namespace tv {

RunOutcome RunCompiledScript(const CompiledScript& script, Engine engine, uint32_t resumeHalts) {
  RunOutcome out;
  VMContext context(engine);
  context.SetStackSize(16384);
  context.SetIP(script.image);
  context.PushZero();
  int prepared = 1;
  auto executable = context.Prepare(script.image, script.codeLength, engine, &prepared);
  if (!executable) {
    out.result = VMContext::kFault;
    out.fault = "the image holds something that is no instruction";
    return out;
  }
  for (;;) {
    out.result = context.Run();
    // With resumeHalts 2, a script that keeps halting runs three times and leaves with halts 2.
    if (out.result != 1 || out.halts == resumeHalts) break;
    ++out.halts;
  }
  out.ret = context.RET();
  if (out.result == VMContext::kFault) out.fault = DescribeFault(context.LastFault());
  return out;
}

}  // namespace tv
