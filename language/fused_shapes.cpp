/*
 * Chooses the handler for each word of an instruction region in two stages. First every
 * instruction start gets its plain opcode or the first fused shape that matches there. Then, if
 * the words can be read, a test whose jumps run through a body and a step back to itself is raised
 * to a loop handler. The second stage looks up handlers set by the first, so the table must be
 * filled before it begins.
 */
#include "language/fused_shapes.h"

namespace tv {

namespace {

constexpr uint16_t HandlerOf(ShapeId id) { return static_cast<uint16_t>(kOpcodeCount + static_cast<uint16_t>(id)); }

template <size_t N>
bool OneOf(uint16_t handler, const ShapeId (&ids)[N]) {
  for (ShapeId id : ids) {
    if (handler == HandlerOf(id)) return true;
  }
  return false;
}

// Bytes from a shape's first instruction to its k-th.
uint32_t OffsetOf(uint16_t handler, uint32_t k) {
  // Valid only for fused shape handlers; a plain opcode or a loop number would index outside the
  // table.
  const FusedShape& shape = kFusedShapes[handler - kOpcodeCount];
  uint32_t words = 0;
  for (uint32_t i = 0; i < k; ++i) words += WordsOf(shape.ops[i]);
  return 4 * words;
}

}  // namespace

std::vector<uint16_t> ChooseHandlers(Addr start, uint32_t length, const std::vector<Addr>& starts,
                                     const std::vector<uint32_t>& ops, const std::function<uint32_t(Addr)>& word) {
  // Operand words are never assigned below, so they keep kNoInstruction.
  std::vector<uint16_t> handlers(length / 4, kNoInstruction);
  for (size_t i = 0; i < starts.size(); ++i) {
    uint16_t chosen = static_cast<uint16_t>(ops[i]);
    // The first match wins, so table order matters: MOVSM, MOVSM, CMPBE, IF, JMP must meet
    // LocalsBranchCMPBE before TwoLocals.
    for (size_t s = 0; s < kFusedShapes.size(); ++s) {
      const FusedShape& shape = kFusedShapes[s];
      // Only instructions that follow one another inside the region.
      bool match = i + shape.length <= starts.size();
      for (size_t k = 0; match && k < shape.length; ++k) match = ops[i + k] == Code(shape.ops[k]);
      if (match) {
        chosen = static_cast<uint16_t>(kOpcodeCount + s);
        break;
      }
    }
    // Starts inside a longer run get their own handler too, so a jump into the middle of a run
    // still finds one.
    handlers[(starts[i] - start) / 4] = chosen;
  }
  if (!word) return handlers;
  // The handler at a jump's target, if it starts an instruction.
  auto at = [&](Addr target) -> uint16_t {
    // A target below start wraps to a huge offset, which the length test rejects.
    const uint32_t off = target - start;
    return off % 4 == 0 && off < length ? handlers[off / 4] : kNoInstruction;
  };
  for (size_t k = 0; k < kLoopCount; ++k) {
    const uint16_t test = HandlerOf(kLoopTests[k]);
    for (Addr a : starts) {
      if (handlers[(a - start) / 4] != test) continue;
      // The test's JMP, the body's JMP or its IF's lone JMP, the step's JMP.
      const Addr body = word(a + OffsetOf(test, kFusedShapes[test - kOpcodeCount].length - 1) + 4);
      const uint16_t b = at(body);
      if (!OneOf(b, kLoopBodies)) continue;
      const FusedShape& bs = kFusedShapes[b - kOpcodeCount];
      // Address of the body's last instruction. A JMP has its target one word after the opcode,
      // while for an IF the second operand, at +8, is followed.
      const Addr exit = body + OffsetOf(b, bs.length - 1);
      Addr step = bs.ops[bs.length - 1] == Op::JMP ? word(exit + 4) : word(exit + 8);
      if (bs.ops[bs.length - 1] == Op::IF) {
        // No shape begins with JMP, so a JMP always carries its plain opcode here.
        if (at(step) != Code(Op::JMP)) continue;
        step = word(step + 4);
      }
      const uint16_t s = at(step);
      if (!OneOf(s, kLoopSteps)) continue;
      // The step has to return to this very test; a jump to any other address leaves the ordinary
      // fused handler in place.
      if (word(step + OffsetOf(s, kFusedShapes[s - kOpcodeCount].length - 1) + 4) != a) continue;
      // Later searches are not disturbed, because bodies and steps are never test shapes.
      handlers[(a - start) / 4] = static_cast<uint16_t>(kOpcodeCount + kFusedShapeCount + k);
    }
  }
  return handlers;
}

}  // namespace tv
