// A small assembler for code images in tests: instructions with immediate
// operands or references to labels (plus a byte offset, so an operand can
// name another instruction's operand word for patching).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "language/opcodes.h"
#include "language/script_memory.h"

namespace tv::test {

struct Label {
  int id = -1;
};

struct Operand {
  bool isRef = false;
  uint32_t value = 0;
  int label = -1;
  int32_t offset = 0;
};

inline Operand Imm(uint32_t v) { return {false, v, -1, 0}; }
inline Operand Imm(int32_t v) { return Imm(static_cast<uint32_t>(v)); }
inline Operand Ref(Label l, int32_t byteOffset = 0) { return {true, 0, l.id, byteOffset}; }
// Operand word n of the instruction at label l.
inline Operand OperandOf(Label l, int n) { return Ref(l, 4 * n); }

class Assembler {
 public:
  Label NewLabel() {
    bound_.push_back(-1);
    return {static_cast<int>(bound_.size()) - 1};
  }
  void Bind(Label l) { bound_[l.id] = static_cast<int32_t>(words_.size()); }
  Label Here() {
    Label l = NewLabel();
    Bind(l);
    return l;
  }
  Label Emit(Op op, std::initializer_list<Operand> operands = {}) {
    Label at = Here();
    starts_.push_back(static_cast<uint32_t>(words_.size()) * 4);
    words_.push_back(Imm(Code(op)));
    for (const Operand& o : operands) words_.push_back(o);
    codeWords_ = words_.size();
    return at;
  }
  Label EmitAlt(Operand index, const std::vector<Operand>& targets) {
    Label at = Emit(Op::XALT, {index});
    for (const Operand& t : targets) words_.push_back(t);
    words_.push_back(Imm(kListEnd));
    codeWords_ = words_.size();
    return at;
  }
  // A data word after the code.
  void Raw(Operand w) { words_.push_back(w); }
  // A word that belongs to the instruction region.
  void RawCode(Operand w) {
    words_.push_back(w);
    codeWords_ = words_.size();
  }

  uint32_t Size() const { return static_cast<uint32_t>(words_.size()) * 4; }
  uint32_t CodeSize() const { return static_cast<uint32_t>(codeWords_) * 4; }
  const std::vector<uint32_t>& InstructionOffsets() const { return starts_; }

  std::vector<uint32_t> Link(Addr base) const {
    std::vector<uint32_t> out;
    out.reserve(words_.size());
    for (const Operand& o : words_) {
      out.push_back(o.isRef ? base + 4 * static_cast<uint32_t>(bound_[o.label]) + static_cast<uint32_t>(o.offset) : o.value);
    }
    return out;
  }
  // Links at `base` and writes the words there.
  void WriteTo(Addr base) const {
    std::vector<uint32_t> w = Link(base);
    for (size_t i = 0; i < w.size(); ++i) StoreWord(base + 4 * static_cast<uint32_t>(i), static_cast<Word>(w[i]));
  }

 private:
  std::vector<Operand> words_;
  std::vector<int32_t> bound_;
  std::vector<uint32_t> starts_;
  size_t codeWords_ = 0;
};

// The tail of a counted loop: --counter; if (counter > 0) goto back; else
// goto out (left for the caller to bind).
inline void CountDown(Assembler& a, Operand counter, Label back, Label out) {
  Label cmp = a.NewLabel(), branch = a.NewLabel();
  a.Emit(Op::DEC, {counter});
  a.Emit(Op::MOVM, {counter, OperandOf(cmp, 1)});
  a.Bind(cmp);
  a.Emit(Op::CMPAB, {Imm(0), Imm(0), OperandOf(branch, 1)});
  a.Bind(branch);
  a.Emit(Op::IF, {Imm(0), Ref(out)});
  a.Emit(Op::JMP, {Ref(back)});
}

}  // namespace tv::test
