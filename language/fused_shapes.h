// Runs of instructions that the interpreter executes with one dispatch: the
// shapes the compiler emits most (a compare and its IF, a `for` test and
// increment, an array element's address). A fused handler does exactly what
// its instructions do one by one, reading each opcode word again before the
// instruction runs, so a run that a store has changed falls back to plain
// dispatch; this table only says where a run may start.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "language/opcodes.h"
#include "language/script_memory.h"

namespace tv {

// X(name, opcodes...), the longest shapes first where one begins another.
#define TV_COMPARE_SHAPES(X, C)                       \
  X(LocalsBranch##C, MOVSM, MOVSM, C, IF, JMP)        \
  X(LocalBranch##C, MOVSM, C, IF, JMP)                \
  X(LocalsTest##C, MOVSM, MOVSM, C, IF)               \
  X(LocalTest##C, MOVSM, C, IF)                       \
  X(Test##C, C, IF)
#define TV_FUSED_SHAPES(X)                            \
  TV_COMPARE_SHAPES(X, CMPBE)                         \
  TV_COMPARE_SHAPES(X, CMPLE)                         \
  TV_COMPARE_SHAPES(X, CMPAB)                         \
  TV_COMPARE_SHAPES(X, CMPME)                         \
  TV_COMPARE_SHAPES(X, CMPEQ)                         \
  TV_COMPARE_SHAPES(X, CMPNE)                         \
  X(ElementStoreJump, MOV, MOVSM, MUL, ADD, MOV, JMP) \
  X(ElementStore, MOV, MOVSM, MUL, ADD, MOV)          \
  X(ElementTest, MOV, MOVSM, MUL, ADD, MOVM, IF)      \
  X(ElementLoad, MOV, MOVSM, MUL, ADD, MOVM)          \
  X(LocalsSumJump, MOVSM, MOVSM, ADD, MOVS, JMP)      \
  X(LocalsSum, MOVSM, MOVSM, ADD, MOVS)               \
  X(LocalsProduct, MOVSM, MOVSM, MUL)                 \
  X(LocalsDifference, MOVSM, MOVSM, SUB)              \
  X(ThreeLocals, MOVSM, MOVSM, MOVSM)                 \
  X(TwoLocals, MOVSM, MOVSM)                          \
  X(SumStoreJump, ADD, MOVS, JMP)                     \
  X(SumStore, ADD, MOVS)                              \
  X(StoreJump, MOVS, JMP)                             \
  X(IncrementJump, INCS, JMP)

inline constexpr uint32_t kMaxShapeLength = 6;

struct FusedShape {
  uint8_t length;
  std::array<Op, kMaxShapeLength> ops;
};

namespace detail {
template <typename... O>
constexpr FusedShape Shape(O... ops) {
  static_assert(sizeof...(ops) >= 2 && sizeof...(ops) <= kMaxShapeLength);
  return FusedShape{static_cast<uint8_t>(sizeof...(ops)), {ops...}};
}
}  // namespace detail

#define TV_SHAPE_ONE(...) +1
inline constexpr uint32_t kFusedShapeCount = 0 TV_FUSED_SHAPES(TV_SHAPE_ONE);
#undef TV_SHAPE_ONE

struct FusedShapeTable {
  using enum Op;
#define TV_SHAPE_ENTRY(name, ...) detail::Shape(__VA_ARGS__),
  static constexpr std::array<FusedShape, kFusedShapeCount> kAll = {{TV_FUSED_SHAPES(TV_SHAPE_ENTRY)}};
#undef TV_SHAPE_ENTRY
};
inline constexpr const auto& kFusedShapes = FusedShapeTable::kAll;

// What the interpreter dispatches to for each word of an instruction region:
// a plain handler (the opcode), a fused one (kOpcodeCount + shape), or none.
inline constexpr uint16_t kNoInstruction = 0xFFFF;

// One entry per word of [start, start + length); `starts` lists the
// instruction starts in order and `ops` their opcodes.
std::vector<uint16_t> ChooseHandlers(Addr start, uint32_t length, const std::vector<Addr>& starts,
                                     const std::vector<uint32_t>& ops);

}  // namespace tv
