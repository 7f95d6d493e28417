#include "language/x64_assembler.h"

#include <utility>

namespace tv::x64 {

void Assembler::Rex(bool w, uint8_t reg, uint8_t index, uint8_t base) {
  uint8_t rex = 0x40 | (w ? 8 : 0) | ((reg & 8) ? 4 : 0) | ((index & 8) ? 2 : 0) | ((base & 8) ? 1 : 0);
  if (rex != 0x40) Byte(rex);
}

void Assembler::ModRm(uint8_t reg, Mem m) {
  reg &= 7;
  if (m.absolute) {
    Byte(static_cast<uint8_t>(0x04 | (reg << 3)));  // mod 00, rm 100: SIB follows
    Byte(0x25);                                     // no base, no index: disp32
    Dword(static_cast<uint32_t>(m.disp));
    return;
  }
  uint8_t base = m.base & 7;
  bool needsSib = base == 4;  // rsp, r12
  if (m.disp == 0 && base != 5) {  // rbp, r13 always need a displacement
    Byte(static_cast<uint8_t>((reg << 3) | base));
    if (needsSib) Byte(0x24);
  } else if (m.disp >= -128 && m.disp <= 127) {
    Byte(static_cast<uint8_t>(0x40 | (reg << 3) | base));
    if (needsSib) Byte(0x24);
    Byte(static_cast<uint8_t>(m.disp));
  } else {
    Byte(static_cast<uint8_t>(0x80 | (reg << 3) | base));
    if (needsSib) Byte(0x24);
    Dword(static_cast<uint32_t>(m.disp));
  }
}

void Assembler::Op(std::initializer_list<uint8_t> opcode, uint8_t reg, Mem m) {
  Rex(false, reg, 0, m.absolute ? 0 : m.base);
  for (uint8_t b : opcode) Byte(b);
  ModRm(reg, m);
}

void Assembler::OpRR(std::initializer_list<uint8_t> opcode, uint8_t reg, uint8_t rm) {
  Rex(false, reg, 0, rm);
  for (uint8_t b : opcode) Byte(b);
  Byte(static_cast<uint8_t>(0xC0 | ((reg & 7) << 3) | (rm & 7)));
}

void Assembler::Bind(Label& l) {
  l.at = static_cast<int32_t>(code_.size());
  for (uint32_t use : l.uses) PatchDword(use, static_cast<uint32_t>(l.at - static_cast<int32_t>(use + 4)));
  l.uses.clear();
}

void Assembler::Jcc(Cond c, Label& l) {
  uint32_t field = JccRel32(c);
  if (l.at >= 0) {
    PatchDword(field, static_cast<uint32_t>(l.at - static_cast<int32_t>(field + 4)));
  } else {
    l.uses.push_back(field);
  }
}

void Assembler::Jmp(Label& l) {
  uint32_t field = JmpRel32();
  if (l.at >= 0) {
    PatchDword(field, static_cast<uint32_t>(l.at - static_cast<int32_t>(field + 4)));
  } else {
    l.uses.push_back(field);
  }
}

uint32_t Assembler::JmpRel32() {
  Byte(0xE9);
  uint32_t at = Size();
  Dword(0);
  return at;
}

uint32_t Assembler::JccRel32(Cond c) {
  Byte(0x0F);
  Byte(static_cast<uint8_t>(0x80 | c));
  uint32_t at = Size();
  Dword(0);
  return at;
}

void Assembler::Mov(Reg dst, Reg src) { OpRR({0x89}, src, dst); }
void Assembler::Mov(Reg dst, Mem src) { Op({0x8B}, dst, src); }
void Assembler::Mov(Mem dst, Reg src) { Op({0x89}, src, dst); }

void Assembler::MovImm(Reg dst, uint32_t imm) {
  Rex(false, 0, 0, dst);
  Byte(static_cast<uint8_t>(0xB8 | (dst & 7)));
  Dword(imm);
}

void Assembler::MovImm(Mem dst, uint32_t imm) {
  Op({0xC7}, 0, dst);
  Dword(imm);
}

void Assembler::Alu(AluOp op, Reg dst, Reg src) { OpRR({static_cast<uint8_t>((op << 3) | 1)}, src, dst); }
void Assembler::Alu(AluOp op, Reg dst, Mem src) { Op({static_cast<uint8_t>((op << 3) | 3)}, dst, src); }
void Assembler::Alu(AluOp op, Mem dst, Reg src) { Op({static_cast<uint8_t>((op << 3) | 1)}, src, dst); }

namespace {
bool FitsInt8(uint32_t imm) { return static_cast<int32_t>(imm) >= -128 && static_cast<int32_t>(imm) <= 127; }
}  // namespace

void Assembler::AluImm(AluOp op, Reg dst, uint32_t imm) {
  if (FitsInt8(imm)) {
    OpRR({0x83}, op, dst);
    Byte(static_cast<uint8_t>(imm));
    return;
  }
  OpRR({0x81}, op, dst);
  Dword(imm);
}

void Assembler::AluImm(AluOp op, Mem dst, uint32_t imm) {
  if (FitsInt8(imm)) {
    Op({0x83}, op, dst);
    Byte(static_cast<uint8_t>(imm));
    return;
  }
  Op({0x81}, op, dst);
  Dword(imm);
}

void Assembler::Imul(Reg dst, Reg src) { OpRR({0x0F, 0xAF}, dst, src); }
void Assembler::Imul(Reg dst, Mem src) { Op({0x0F, 0xAF}, dst, src); }

void Assembler::ImulImm(Reg dst, Reg src, uint32_t imm) {
  if (FitsInt8(imm)) {
    OpRR({0x6B}, dst, src);
    Byte(static_cast<uint8_t>(imm));
    return;
  }
  OpRR({0x69}, dst, src);
  Dword(imm);
}

void Assembler::Test(Reg a, Reg b) { OpRR({0x85}, b, a); }

void Assembler::Setcc(Cond c, Reg dst8) {
  if (dst8 >= RSP) Byte(static_cast<uint8_t>(0x40 | (dst8 >> 3)));  // spl..dil need a REX too
  Byte(0x0F);
  Byte(static_cast<uint8_t>(0x90 | c));
  Byte(static_cast<uint8_t>(0xC0 | (dst8 & 7)));
}

void Assembler::IncDec(bool inc, Mem m) { Op({0xFF}, inc ? 0 : 1, m); }
void Assembler::Not(Reg r) { OpRR({0xF7}, 2, r); }
void Assembler::Neg(Reg r) { OpRR({0xF7}, 3, r); }
void Assembler::Shift(bool left, Reg r) { OpRR({0xD3}, left ? 4 : 7, r); }

void Assembler::ShiftImm(bool left, Reg r, uint8_t count) {
  OpRR({0xC1}, left ? 4 : 7, r);
  Byte(count);
}

void Assembler::Idiv(Mem m) { Op({0xF7}, 7, m); }
void Assembler::Idiv(Reg r) { OpRR({0xF7}, 7, r); }
void Assembler::ImulWide(Reg r) { OpRR({0xF7}, 5, r); }

void Assembler::MulShiftRight(Reg dst, Reg src, uint32_t multiplier, uint8_t shift) {
  auto rr = [&](uint8_t reg, uint8_t rm) { Byte(static_cast<uint8_t>(0xC0 | ((reg & 7) << 3) | (rm & 7))); };
  Rex(true, dst, 0, src);  // movsxd dst, src
  Byte(0x63);
  rr(dst, src);
  if (multiplier < 0x80000000u) {
    Rex(true, dst, 0, dst);  // imul dst, dst, imm32
    Byte(0x69);
    rr(dst, dst);
    Dword(multiplier);
  } else {
    MovImm(RAX, multiplier);  // zero-extended
    Rex(true, dst, 0, RAX);   // imul dst, rax
    Byte(0x0F);
    Byte(0xAF);
    rr(dst, RAX);
  }
  Rex(true, 0, 0, dst);  // sar dst, shift
  Byte(0xC1);
  rr(7, dst);
  Byte(shift);
}

void Assembler::Bt(Reg r, uint8_t bit) {
  OpRR({0x0F, 0xBA}, 4, r);
  Byte(bit);
}

void Assembler::ShiftRightLogicalImm(Reg r, uint8_t count) {
  OpRR({0xC1}, 5, r);
  Byte(count);
}
void Assembler::MovdToXmm(int xmm, Reg src) {
  Byte(0x66);
  OpRR({0x0F, 0x6E}, static_cast<uint8_t>(xmm), src);
}
void Assembler::MovdToXmm(int xmm, Mem src) {
  Byte(0x66);
  Op({0x0F, 0x6E}, static_cast<uint8_t>(xmm), src);
}
void Assembler::MovdFromXmm(Reg dst, int xmm) {
  Byte(0x66);
  OpRR({0x0F, 0x7E}, static_cast<uint8_t>(xmm), dst);
}
void Assembler::MovdFromXmm(Mem dst, int xmm) {
  Byte(0x66);
  Op({0x0F, 0x7E}, static_cast<uint8_t>(xmm), dst);
}

void Assembler::Lea(Reg dst, Mem src) { Op({0x8D}, dst, src); }
void Assembler::LeaSum(Reg dst, Reg base, Reg index) {
  if (index == RSP) std::swap(base, index);  // rsp cannot be an index
  Rex(false, dst, index, base);
  Byte(0x8D);
  const bool disp8 = (base & 7) == 5;  // rbp, r13: only with a displacement
  Byte(static_cast<uint8_t>((disp8 ? 0x44 : 0x04) | ((dst & 7) << 3)));
  Byte(static_cast<uint8_t>(((index & 7) << 3) | (base & 7)));
  if (disp8) Byte(0);
}

void Assembler::Push(Reg r) {
  Rex(false, 0, 0, r);
  Byte(static_cast<uint8_t>(0x50 | (r & 7)));
}

void Assembler::Pop(Reg r) {
  Rex(false, 0, 0, r);
  Byte(static_cast<uint8_t>(0x58 | (r & 7)));
}

void Assembler::CallReg(Reg r) { OpRR({0xFF}, 2, r); }

uint32_t Assembler::CallRel32() {
  Byte(0xE8);
  uint32_t at = Size();
  Dword(0);
  return at;
}

void Assembler::Mov64(Reg dst, Reg src) {
  Rex(true, src, 0, dst);
  Byte(0x89);
  Byte(static_cast<uint8_t>(0xC0 | ((src & 7) << 3) | (dst & 7)));
}

void Assembler::AndImm8_64(Reg r, int8_t imm) {
  Rex(true, 0, 0, r);
  Byte(0x83);
  Byte(static_cast<uint8_t>(0xE0 | (r & 7)));
  Byte(static_cast<uint8_t>(imm));
}

void Assembler::Cmp64(Reg a, Reg b) {
  Rex(true, b, 0, a);
  Byte(0x39);
  Byte(static_cast<uint8_t>(0xC0 | ((b & 7) << 3) | (a & 7)));
}

void Assembler::Lea64(Reg dst, Mem src) {
  Rex(true, dst, 0, src.absolute ? 0 : src.base);
  Byte(0x8D);
  ModRm(dst, src);
}

uint32_t Assembler::LoadScaledEax(Reg index) {
  Rex(false, 0, index, 0);
  Byte(0x8B);
  Byte(0x04);                                           // mod 00, reg eax, SIB
  Byte(static_cast<uint8_t>(0x85 | ((index & 7) << 3)));  // scale 4, no base: disp32
  uint32_t at = Size();
  Dword(0);
  return at;
}
void Assembler::JmpReg(Reg r) { OpRR({0xFF}, 4, r); }

}  // namespace tv::x64
