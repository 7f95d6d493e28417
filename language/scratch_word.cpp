/*
 * Allocates the shared word on the first call and keeps it.
 */
#include "language/scratch_word.h"

namespace tv {

Addr ScratchWordAddress() {
  static const Addr word = ScriptMemory::Instance().Allocate(4);
  return word;
}

}  // namespace tv
