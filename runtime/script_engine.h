// The engine of a running game: a script manager with the engine's built-in
// names registered and the resource pools made for it.
#pragma once

#include "runtime/script_manager.h"

namespace tv {

class CScriptEngine : public CScriptManager {
 public:
  explicit CScriptEngine(Engine engine = kDefaultEngine);
  ~CScriptEngine();
};

// The engine constructed last, while it lives; configuration re-registers
// `string` on it.
CScriptEngine* CurrentEngine();

}  // namespace tv
