// Why a run of the virtual machine stopped before `HALT` or the outermost
// return. A fault never takes the process down: the run stops in order and
// the owner reports it.
#pragma once

#include <cstdint>
#include <string>

#include "language/script_memory.h"

namespace tv {

enum class FaultKind : uint8_t {
  None,
  InvalidOpcode,      // value: the opcode word
  DivideByZero,
  DivideOverflow,     // -2147483648 / -1
  BadAccess,          // value: the address that cannot be read or written
  StackOverflow,
  StackUnderflow,
  BadJumpTarget,      // value: the address that is no instruction
  BadAltIndex,        // value: the index
  BadNativeFunction,  // value: the word that names no native function
  OutOfCode,          // execution ran past the last instruction
  NoImage,            // value: an IP that lies in no loaded image
  Stopped,            // the run was asked to stop (RequestStop): the script did not answer
};

struct VMFault {
  FaultKind kind = FaultKind::None;
  Addr instruction = 0;  // opcode word of the faulting instruction
  uint32_t value = 0;
};

// The fault in the system's own words (UTF-8), naming the instruction address.
std::string DescribeFault(const VMFault& fault);

}  // namespace tv
