// Compile-time arithmetic on constants. It differs from the machine's on
// purpose: remainders are unsigned and >> shifts in zeros.
#pragma once

#include <cstdint>

#include "language/opcodes.h"

namespace tv {

enum class FoldResult { Folded, DivideByZero, NotFoldable };

// The value of `a op b`; on a zero divisor *out is `a`.
FoldResult FoldConstants(Op op, int32_t a, int32_t b, int32_t* out);

}  // namespace tv
