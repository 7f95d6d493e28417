// A build without the script compiler: no script can be loaded.
#include "runtime/script_manager.h"

namespace tv {

std::unique_ptr<CompilePass> MakeScriptCompiler(const CompileEnvironment&) { return nullptr; }

}  // namespace tv
