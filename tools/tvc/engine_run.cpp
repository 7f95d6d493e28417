#include "tools/tvc/engine_run.h"

#include "runtime/script_engine.h"

namespace tv {

EngineRunOutcome RunThroughEngine(std::string_view file, const EngineRunOptions& options) {
  EngineRunOutcome out;
  CScriptEngine engine(options.engine);
  engine.SetCodeBufferSize(options.bufferSize);
  engine.SetListing(options.listing);
  out.load = engine.LoadScript(file, true);
  if (out.load != 0) return out;
  while (out.frames < options.frames) {
    ++out.frames;
    if (engine.RunScript() == 0) {
      out.ended = true;
      out.faulted = engine.LastFault().kind != FaultKind::None;
      break;
    }
  }
  return out;
}

}  // namespace tv
