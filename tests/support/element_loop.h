// A for loop storing array elements as the compiler lays it out, for tests
// of both engines.
#pragma once

#include <functional>
#include <optional>

#include "tests/support/assembler.h"

namespace tv::test {

// for (j = first; j CMP n; j = j + s | j++) base[j * c] = value; the test,
// the step, then the body. Locals: n at SP-4, s (1) at SP-8, j at SP-12 (the
// stack's first word after the return address). The base is the scratch
// words unless given; `before` emits what runs ahead of the loop.
struct ElementLoop {
  Assembler a;
  Label test[5], step[5], body[6], out, scratch;
};
inline constexpr uint32_t kScratchWords = 256;
struct Element {
  Operand c = Imm(4u);
  Operand value = Imm(5u);
  std::optional<Operand> base;
};
inline ElementLoop MakeElementLoop(Op cmp, uint32_t first, uint32_t n, bool sumStep, Element e = {},
                                   const std::function<void(ElementLoop&)>& before = {}) {
  ElementLoop p;
  Assembler& a = p.a;
  for (Label& l : p.test) l = a.NewLabel();
  for (Label& l : p.step) l = a.NewLabel();
  for (Label& l : p.body) l = a.NewLabel();
  p.out = a.NewLabel();
  p.scratch = a.NewLabel();
  if (before) before(p);
  a.Emit(Op::ADDSP, {Imm(12)});
  a.Emit(Op::MOVS, {Imm(n), Imm(4)});
  a.Emit(Op::MOVS, {Imm(1), Imm(8)});
  a.Emit(Op::MOVS, {Imm(first), Imm(12)});
  a.Bind(p.test[0]);
  a.Emit(Op::MOVSM, {Imm(12), OperandOf(p.test[2], 1)});
  a.Bind(p.test[1]);
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(p.test[2], 2)});
  a.Bind(p.test[2]);
  a.Emit(cmp, {Imm(0), Imm(0), OperandOf(p.test[3], 1)});
  a.Bind(p.test[3]);
  a.Emit(Op::IF, {Imm(0), Ref(p.out)});
  a.Bind(p.test[4]);
  a.Emit(Op::JMP, {Ref(p.body[0])});
  if (sumStep) {
    a.Bind(p.step[0]);
    a.Emit(Op::MOVSM, {Imm(12), OperandOf(p.step[2], 1)});
    a.Bind(p.step[1]);
    a.Emit(Op::MOVSM, {Imm(8), OperandOf(p.step[2], 2)});
    a.Bind(p.step[2]);
    a.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(p.step[3], 1)});
    a.Bind(p.step[3]);
    a.Emit(Op::MOVS, {Imm(0), Imm(12)});
  } else {
    a.Bind(p.step[3]);
    a.Emit(Op::INCS, {Imm(12)});
  }
  a.Bind(p.step[4]);
  a.Emit(Op::JMP, {Ref(p.test[0])});
  a.Bind(p.body[0]);
  a.Emit(Op::MOV, {e.base ? *e.base : Ref(p.scratch), OperandOf(p.body[3], 1)});
  a.Bind(p.body[1]);
  a.Emit(Op::MOVSM, {Imm(12), OperandOf(p.body[2], 1)});
  a.Bind(p.body[2]);
  a.Emit(Op::MUL, {Imm(0), e.c, OperandOf(p.body[3], 2)});
  a.Bind(p.body[3]);
  a.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(p.body[4], 2)});
  a.Bind(p.body[4]);
  a.Emit(Op::MOV, {e.value, Imm(0)});
  a.Bind(p.body[5]);
  a.Emit(Op::JMP, {Ref(p.step[sumStep ? 0 : 3])});
  a.Bind(p.out);
  a.Emit(Op::SUBSP, {Imm(12)});
  a.Emit(Op::RETURN);
  a.Bind(p.scratch);
  for (uint32_t k = 0; k < kScratchWords; ++k) a.Raw(Imm(0));
  return p;
}

}  // namespace tv::test
