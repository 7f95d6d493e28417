#include "language/fused_shapes.h"

namespace tv {

std::vector<uint16_t> ChooseHandlers(Addr start, uint32_t length, const std::vector<Addr>& starts,
                                     const std::vector<uint32_t>& ops) {
  std::vector<uint16_t> handlers(length / 4, kNoInstruction);
  for (size_t i = 0; i < starts.size(); ++i) {
    uint16_t chosen = static_cast<uint16_t>(ops[i]);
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
    handlers[(starts[i] - start) / 4] = chosen;
  }
  return handlers;
}

}  // namespace tv
