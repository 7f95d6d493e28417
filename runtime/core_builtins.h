// The runtime's built-in functions: log output, texts, memory blocks,
// random numbers, the current directory, game flags, whole files,
// configuration, the frame rate and the game timers, and the two switches.
// Each takes the address of its argument words and returns one word.
#pragma once

#include <cstdint>

#include "language/script_memory.h"

namespace tv::builtin {

int32_t InnerLog(int32_t* args);
int32_t InnerLogMes(int32_t* args);

int32_t Strcpy(int32_t* args);
int32_t Strncpy(int32_t* args);
int32_t Strcat(int32_t* args);
int32_t Sprintf(int32_t* args);  // also sprintf0…sprintf3: the values follow the format alike

int32_t New(int32_t* args);
int32_t Delete(int32_t* args);

int32_t Rand(int32_t* args);
int32_t GetCurrentDirectory(int32_t* args);
int32_t SetCurrentDirectory(int32_t* args);

int32_t LoadGameFlag(int32_t* args);
int32_t SaveGameFlag(int32_t* args);
int32_t LoadGameFlag2(int32_t* args);
int32_t SaveGameFlag2(int32_t* args);
int32_t ResetGameFlag(int32_t* args);
int32_t ResetGameFlag2(int32_t* args);

int32_t LoadFile(int32_t* args);
int32_t SaveFile(int32_t* args);

int32_t SetConstParam(int32_t* args);
int32_t GetConstParam(int32_t* args);

int32_t SetFPS(int32_t* args);
int32_t GetFPS(int32_t* args);
int32_t GetRealFPS(int32_t* args);
int32_t ResetTime(int32_t* args);
int32_t GetTime(int32_t* args);
int32_t PauseTime(int32_t* args);
int32_t RestartTime(int32_t* args);
int32_t PauseTimeAll(int32_t* args);
int32_t RestartTimeAll(int32_t* args);

int32_t SetWindow(int32_t* args);
int32_t SetDebugMode(int32_t* args);

}  // namespace tv::builtin

namespace tv {

// The two game-flag banks: 1024 words each in script memory, zero at start.
inline constexpr uint32_t kGameFlagWords = 1024;
Addr GameFlagBank(int bank);  // 0 gameflag, 1 gameflag2

// Blocks of `new` that were not deleted are freed when the engine ends.
void FreeAllBlocks();
size_t LiveBlockCount();

// The generator behind Rand: state × 214013 + 2531011, bits 16–30 drawn.
void SeedRandom(uint32_t seed);
int32_t DrawRandom();

// The SdkRecord handed to plug-ins, refreshed on every call (sdk_record.cpp).
Addr ScriptSdkRecord();

// A refused address or text in a built-in: logged in the system's manner.
void RefuseArgument(const char* builtin);

}  // namespace tv
