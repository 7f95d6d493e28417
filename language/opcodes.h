// The instruction set: one table that the interpreter, the translator's
// sizing and emission, the compiler and the listing all read.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tv {

// X(name, listing mnemonic, operand kinds...)
// Kinds: V value, A memory address, D destination address, O stack
// distance, T code address. XALT's fixed operand is its index; its targets
// follow as a list ended by 0xFFFFFFFF.
#define TV_OPCODES(X)                  \
  X(HALT, "HALT   ")                   \
  X(RETURN, "RETURN ")                 \
  X(RETURNNUM, "RETURNNUM", V)         \
  X(MOVRETNUM, "MOVRETNUM", D)         \
  X(CALL, "CALL   ", T)                \
  X(CALLUF, "CALLUF ", V, A, D)        \
  X(JMP, "JMP", T)                     \
  X(XALT, "XALT", V)                   \
  X(PUSH, "PUSH   ", V)                \
  X(PUSHM, "PUSHM  ", A)               \
  X(POPM, "POPM   ", D)                \
  X(ADDSP, "ADDSP  ", V)               \
  X(SUBSP, "SUBSP  ", V)               \
  X(ADD, "ADD    ", V, V, D)           \
  X(SUB, "SUB    ", V, V, D)           \
  X(MUL, "MUL    ", V, V, D)           \
  X(DIV, "DIV    ", V, V, D)           \
  X(MOD, "MOD    ", V, V, D)           \
  X(MOD2, "MOD2   ", V, V, D)          \
  X(AND, "AND    ", V, V, D)           \
  X(OR, "OR     ", V, V, D)            \
  X(XOR, "XOR    ", V, V, D)           \
  X(CPL, "CPL    ", V, D)              \
  X(NOT, "NOT    ", V, D)              \
  X(SHR, "SHR    ", V, V, D)           \
  X(SHL, "SHL    ", V, V, D)           \
  X(INC, "INC    ", A)                 \
  X(DEC, "DEC    ", A)                 \
  X(INCS, "INCS   ", O)                \
  X(DECS, "DECS   ", O)                \
  X(IF, "IF     ", V, T)               \
  X(MOV, "MOV    ", V, D)              \
  X(MOVM, "MOVM   ", A, D)             \
  X(MOVMM, "MOVMM  ", V, A)            \
  X(MOVS, "MOVS   ", V, O)             \
  X(MOVSM, "MOVSM  ", O, D)            \
  X(MOVMS, "MOVMS  ", A, O)            \
  X(MOVSS, "MOVSS  ", O, O)            \
  X(MOVMSM, "MOVMSM ", O, D)           \
  X(MOVMMM, "MOVMMM ", A, D)           \
  X(LEAS, "LEAS   ", O, D)             \
  X(CMPBE, "CMPBE  ", V, V, D)         \
  X(CMPLE, "CMPLE  ", V, V, D)         \
  X(CMPAB, "CMPAB  ", V, V, D)         \
  X(CMPME, "CMPME  ", V, V, D)         \
  X(CMPEQ, "CMPEQ  ", V, V, D)         \
  X(CMPNE, "CMPNE  ", V, V, D)

enum class Op : uint32_t {
#define TV_OP_ENUM(name, ...) name,
  TV_OPCODES(TV_OP_ENUM)
#undef TV_OP_ENUM
};

inline constexpr uint32_t kOpcodeCount = 47;

namespace detail {
constexpr uint8_t CountOperands(std::string_view kinds) {
  if (kinds.empty()) return 0;
  uint8_t n = 1;
  for (char c : kinds) n += c == ',';
  return n;
}
}  // namespace detail

// Operand words that always follow each opcode word, known at compile time
// so that the interpreter's handlers step over their instructions by constants.
inline constexpr std::array<uint8_t, kOpcodeCount> kOperandCounts = {
#define TV_OP_COUNT(name, mnemonic, ...) detail::CountOperands(#__VA_ARGS__),
    TV_OPCODES(TV_OP_COUNT)
#undef TV_OP_COUNT
};
constexpr uint32_t WordsOf(Op op) { return 1u + kOperandCounts[static_cast<uint32_t>(op)]; }
inline constexpr uint32_t kListEnd = 0xFFFFFFFFu;  // ends XALT's target list

enum class OperandKind : uint8_t { None, V, A, D, O, T };

struct OpcodeInfo {
  std::string_view mnemonic;              // as the listing prints it
  uint8_t operands;                       // operand words that always follow the opcode word
  bool targetList;                        // XALT: targets ending with kListEnd follow
  std::array<OperandKind, 3> kinds;
  const uint16_t* nativeTemplate;         // x86-64 template units; null without a translator
  uint32_t Words() const { return 1u + operands; }  // length without a target list
};

extern const std::array<OpcodeInfo, kOpcodeCount> kOpcodes;

inline const OpcodeInfo& InfoOf(Op op) { return kOpcodes[static_cast<uint32_t>(op)]; }
inline constexpr uint32_t Code(Op op) { return static_cast<uint32_t>(op); }

}  // namespace tv
