// A small x86-64 encoder for the translator: 32-bit operations on registers,
// absolute script addresses and [base + displacement] operands, with labels
// inside one instruction's code and fix-ups for what is only known once the
// whole image is laid out (other instructions' code, the code block's own
// address).
#pragma once

#include <cstdint>
#include <vector>

namespace tv::x64 {

enum Reg : uint8_t { RAX, RCX, RDX, RBX, RSP, RBP, RSI, RDI, R8, R9, R10, R11, R12, R13, R14, R15 };

enum AluOp : uint8_t { kAdd = 0, kOr = 1, kAdc = 2, kAnd = 4, kSub = 5, kXor = 6, kCmp = 7 };

// Condition codes as in the low nibble of Jcc/SETcc.
enum Cond : uint8_t {
  kOverflow = 0x0, kBelow = 0x2, kAboveEqual = 0x3, kEqual = 0x4, kNotEqual = 0x5, kBelowEqual = 0x6,
  kAbove = 0x7, kSign = 0x8, kNotSign = 0x9, kLess = 0xC, kGreaterEqual = 0xD, kLessEqual = 0xE,
  kGreater = 0xF,
};

// A memory operand: an absolute 32-bit address, or base + displacement.
struct Mem {
  bool absolute;
  Reg base;
  int32_t disp;
  static Mem Abs(uint32_t address) { return {true, RAX, static_cast<int32_t>(address)}; }
  static Mem At(Reg base, int32_t disp = 0) { return {false, base, disp}; }
};

class Assembler {
 public:
  struct Label {
    int32_t at = -1;                 // bound position, or -1
    std::vector<uint32_t> uses;      // rel32 fields waiting for it
  };

  std::vector<uint8_t>& bytes() { return code_; }
  uint32_t Size() const { return static_cast<uint32_t>(code_.size()); }

  void Byte(uint8_t b) { code_.push_back(b); }
  void Dword(uint32_t v) {
    for (int i = 0; i < 4; ++i) code_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void PatchDword(uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) code_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }

  void Bind(Label& l);
  void Jcc(Cond c, Label& l);
  void Jmp(Label& l);
  // A rel32 jump whose target is resolved by the caller later; returns the
  // position of its rel32 field.
  uint32_t JmpRel32();
  uint32_t JccRel32(Cond c);

  void Mov(Reg dst, Reg src);                // mov r32, r32
  void Mov(Reg dst, Mem src);                // mov r32, [m]
  void Mov(Mem dst, Reg src);                // mov [m], r32
  void MovImm(Reg dst, uint32_t imm);        // mov r32, imm32
  void MovImm(Mem dst, uint32_t imm);        // mov dword [m], imm32
  void Alu(AluOp op, Reg dst, Reg src);        // op r32, r32
  void Alu(AluOp op, Reg dst, Mem src);        // op r32, [m]
  void Alu(AluOp op, Mem dst, Reg src);        // op [m], r32
  void AluImm(AluOp op, Reg dst, uint32_t imm);
  void AluImm(AluOp op, Mem dst, uint32_t imm);  // op dword [m], imm32
  void Imul(Reg dst, Reg src);
  void Imul(Reg dst, Mem src);
  void ImulImm(Reg dst, Reg src, uint32_t imm);
  void Test(Reg a, Reg b);
  void Setcc(Cond c, Reg dst8);              // setcc on the low byte
  void IncDec(bool inc, Mem m);
  void Not(Reg r);
  void Neg(Reg r);
  void Shift(bool left, Reg r);              // by cl; right is arithmetic
  void ShiftImm(bool left, Reg r, uint8_t count);
  void Cdq() { Byte(0x99); }
  void Idiv(Mem m);
  void Idiv(Reg r);
  void ImulWide(Reg r);                      // edx:eax = eax * r, signed
  // dst = the low dword of (src sign-extended * multiplier) >> shift, in 64
  // bits, arithmetic; a multiplier of 2^31 or more takes eax.
  void MulShiftRight(Reg dst, Reg src, uint32_t multiplier, uint8_t shift);
  void ShiftRightLogicalImm(Reg r, uint8_t count);
  void Bt(Reg r, uint8_t bit);               // bt r32, imm8: the bit into CF
  void Lea(Reg dst, Mem src);
  void LeaSum(Reg dst, Reg base, Reg index);  // lea r32, [base + index]
  void Push(Reg r);
  void Pop(Reg r);
  void CallReg(Reg r);                       // call r64
  uint32_t CallRel32();                      // call rel32; returns the field's position
  void Mov64(Reg dst, Reg src);              // mov r64, r64
  void AndImm8_64(Reg r, int8_t imm);        // and r64, imm8
  void Cmp64(Reg a, Reg b);                  // cmp r64, r64
  void Lea64(Reg dst, Mem src);              // lea r64, [m]
  // mov eax, [index*4 + disp32]; returns the position of disp32.
  uint32_t LoadScaledEax(Reg index);
  void JmpReg(Reg r);                        // jmp r64
  // movd between the low dword of xmm0-15 and a register or memory.
  void MovdToXmm(int xmm, Reg src);
  void MovdToXmm(int xmm, Mem src);
  void MovdFromXmm(Reg dst, int xmm);
  void MovdFromXmm(Mem dst, int xmm);
  void Ret() { Byte(0xC3); }
  void Ud2() {
    Byte(0x0F);
    Byte(0x0B);
  }

 private:
  void Rex(bool w, uint8_t reg, uint8_t index, uint8_t base);
  void ModRm(uint8_t reg, Mem m);  // emits ModRM (+SIB, disp) for a memory operand
  void Op(std::initializer_list<uint8_t> opcode, uint8_t reg, Mem m);
  void OpRR(std::initializer_list<uint8_t> opcode, uint8_t reg, uint8_t rm);

  std::vector<uint8_t> code_;
};

}  // namespace tv::x64
