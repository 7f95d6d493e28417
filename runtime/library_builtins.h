// Libraries that scripts load with LoadLibrary: one process-wide set.
#pragma once

#include <cstdint>

namespace tv {

namespace builtin {
int32_t LoadLibrary(int32_t* args);
int32_t FreeLibrary(int32_t* args);
int32_t GetFunction(int32_t* args);
}  // namespace builtin

// Frees every library still in the set (the engine's end).
void FreeScriptLibraries();

}  // namespace tv
