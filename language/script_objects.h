// Host objects built in script memory, so that plug-ins can be handed their
// 32-bit addresses (devices, players, pool elements).
#pragma once

#include <new>
#include <utility>

#include "language/script_memory.h"

namespace tv {

// An object placed in a block of script memory; null when none is left.
template <class T, class... Args>
T* NewInScriptMemory(Args&&... args) {
  static_assert(alignof(T) <= 16, "script memory blocks are 16-byte aligned");
  Addr a = ScriptMemory::Instance().Allocate(sizeof(T));
  if (a == 0) return nullptr;
  return new (HostPtr(a)) T(std::forward<Args>(args)...);
}

template <class T>
void DeleteInScriptMemory(T* object) {
  if (object == nullptr) return;
  object->~T();
  ScriptMemory::Instance().Free(ScriptMemory::ToAddr(object));
}

}  // namespace tv
