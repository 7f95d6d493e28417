/*
 * Evaluates one binary operator on two constants, working on unsigned copies so that an
 * overflowing sum, difference or product wraps instead of being undefined.
 */
#include "language/constant_folding.h"

namespace tv {

FoldResult FoldConstants(Op op, int32_t a, int32_t b, int32_t* out) {
  const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  uint32_t r;
  switch (op) {
    case Op::ADD: r = ua + ub; break;
    case Op::SUB: r = ua - ub; break;
    case Op::MUL: r = ua * ub; break;
    case Op::DIV:
      if (b == 0) {
        *out = a;
        return FoldResult::DivideByZero;
      }
      // Truncating division; the one quotient that does not fit wraps.
      r = (a == INT32_MIN && b == -1) ? ua : static_cast<uint32_t>(a / b);
      break;
    case Op::MOD:
    case Op::MOD2:
      if (b == 0) {
        *out = a;
        return FoldResult::DivideByZero;
      }
      // With a = -7 and b = 3 this is 4294967289 % 3 = 0, where a signed remainder would give -1.
      r = ua % ub;
      if (op == Op::MOD2 && static_cast<int32_t>(r) < 0) r += ub;
      break;
    case Op::AND: r = ua & ub; break;
    case Op::OR: r = ua | ub; break;
    case Op::XOR: r = ua ^ ub; break;
    // The mask keeps the count in 0 to 31, since C++ leaves larger shifts undefined; a count of 33
    // shifts by 1.
    case Op::SHR: r = ua >> (ub & 31); break;
    case Op::SHL: r = ua << (ub & 31); break;
    // *out stays unwritten here, so callers must check the result first.
    default: return FoldResult::NotFoldable;
  }
  *out = static_cast<int32_t>(r);
  return FoldResult::Folded;
}

}  // namespace tv
