// Runs of instructions that the interpreter executes with one dispatch: the
// shapes the compiler emits most (a compare and its IF, a `for` test and
// increment, an array element's address). A fused handler does exactly what
// its instructions do one by one, reading each opcode word again before the
// instruction runs, so a run that a store has changed falls back to plain
// dispatch; this table only says where a run may start.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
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

// A compiler-shaped `for` loop: its test (the first shape) jumps to its body,
// the body (through a lone JMP where an IF in it skips the rest) to its step,
// the step back to the test. Where Prepare finds the loop closed so, the
// test's handler runs the whole loop without a dispatch while the jumps still
// go where they went before, and checks the stop request once a pass, at
// the step's jump back.
#define TV_LOOP_TESTS(X) \
  X(LocalsBranchCMPBE)   \
  X(LocalsBranchCMPLE)   \
  X(LocalsBranchCMPAB)   \
  X(LocalsBranchCMPME)   \
  X(LocalsBranchCMPEQ)   \
  X(LocalsBranchCMPNE)
#define TV_LOOP_BODIES(X, test) \
  X(test, ElementStoreJump)     \
  X(test, ElementTest)
#define TV_LOOP_STEPS(X, test) \
  X(test, LocalsSumJump)       \
  X(test, IncrementJump)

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

#define TV_SHAPE_ID(name, ...) name,
enum class ShapeId : uint16_t { TV_FUSED_SHAPES(TV_SHAPE_ID) };
#undef TV_SHAPE_ID

#define TV_LOOP_ONE(...) +1
inline constexpr uint32_t kLoopCount = 0 TV_LOOP_TESTS(TV_LOOP_ONE);
#undef TV_LOOP_ONE
#define TV_LOOP_ID(name) ShapeId::name,
inline constexpr ShapeId kLoopTests[] = {TV_LOOP_TESTS(TV_LOOP_ID)};
#undef TV_LOOP_ID
#define TV_LOOP_ID(test, name) ShapeId::name,
inline constexpr ShapeId kLoopBodies[] = {TV_LOOP_BODIES(TV_LOOP_ID, )};
inline constexpr ShapeId kLoopSteps[] = {TV_LOOP_STEPS(TV_LOOP_ID, )};
#undef TV_LOOP_ID

// What the interpreter dispatches to for each word of an instruction region:
// a plain handler (the opcode), a fused one (kOpcodeCount + shape), a loop
// (kOpcodeCount + kFusedShapeCount + loop), or none.
inline constexpr uint16_t kNoInstruction = 0xFFFF;

// One entry per word of [start, start + length); `starts` lists the
// instruction starts in order and `ops` their opcodes. With `word`, which
// reads the region's words, a loop's test whose jumps lead through a body and
// a step back to it runs as the loop.
std::vector<uint16_t> ChooseHandlers(Addr start, uint32_t length, const std::vector<Addr>& starts,
                                     const std::vector<uint32_t>& ops,
                                     const std::function<uint32_t(Addr)>& word = {});

}  // namespace tv
