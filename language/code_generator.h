// Writes a code image: instructions from the start of the buffer upward,
// globals and strings from its end downward. Values computed at run time
// reach their consumers by operand patching: a producer's destination word
// receives, at compile time, the address of the consumer's operand word.
// Without a buffer the same pass only measures.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "language/diagnostics.h"
#include "language/listing.h"
#include "language/opcodes.h"
#include "language/script_memory.h"
#include "language/symbol_tables.h"

namespace tv {

class NameTables;

// An emitted operand word.
struct Operand {
  enum class Kind : uint8_t {
    Immediate,
    Request,      // "$": the consumer patches this word later
    Patch,        // "_": this word receives the most recent request's value
    Name,         // a variable name, for the move resolver
    Function,     // a function label
    LocalLabel,   // a named label of the current function
    Numbered,     // a label made by the statement compiler
    EmptyTarget,  // a jump target left empty
  };
  Kind kind = Kind::Immediate;
  uint32_t value = 0;  // immediate, or a numbered label's index
  std::string_view name;

  static Operand Imm(uint32_t v) { return {Kind::Immediate, v, {}}; }
  static Operand Imm(int32_t v) { return Imm(static_cast<uint32_t>(v)); }
  static Operand Request() { return {Kind::Request, 0, {}}; }
  static Operand Patch() { return {Kind::Patch, 0, {}}; }
  static Operand Named(std::string_view n) { return {Kind::Name, 0, n}; }
  static Operand FunctionLabel(std::string_view n) { return {Kind::Function, 0, n}; }
  static Operand Local(std::string_view n) { return {Kind::LocalLabel, 0, n}; }
  static Operand Label(int index) { return {Kind::Numbered, static_cast<uint32_t>(index), {}}; }
  static Operand Empty() { return {Kind::EmptyTarget, 0, {}}; }
  bool IsLabel() const { return kind >= Kind::Function; }
};

class CodeGenerator {
 public:
  static constexpr uint32_t kMeasuredPlaceholder = 0xFFFFFFFFu;
  // Larger images cannot be allocated in the script address space anyway.
  static constexpr uint64_t kMaxImage = 0x40000000u;

  CodeGenerator(Diagnostics& diagnostics, Listing* listing, const NameTables* names);

  // Without a buffer (start 0) the pass measures.
  void SetBuffer(Addr start, uint32_t size);
  bool measuring() const { return start_ == 0; }
  uint64_t MeasuredLength() const { return code_ + data_; }
  uint64_t CodeLength() const { return code_; }

  // Instructions. ADDSP and SUBSP of 0 are left out.
  void Emit(Op op, std::initializer_list<Operand> operands = {});
  // op _2, _1 [, $]: the second most recent request goes to operand 1, the
  // most recent to operand 2.
  void EmitTwoTargets(Op op, bool withDestination);
  void EmitAlt(const Operand& index, const std::vector<Operand>& targets);

  // Open requests still unconsumed at a statement boundary end at the
  // scratch word.
  void FlushRequests();
  size_t OpenRequests() const { return pending_.size(); }

  // The move resolver: generic moves between immediates, "$", "_" and
  // variable names become the concrete MOV variants.
  void ValueMove(const Operand& source, const Operand& destination);
  void LoadThrough(const Operand& source, const Operand& destination);
  void AddressOf(std::string_view name, const Operand& destination);
  void Step(std::string_view name, bool up);  // INC/DEC of a variable

  int32_t stackCount = 0;  // bytes pushed above the current frame
  SymbolTables symbols;
  bool IsVariable(std::string_view name) const;
  bool IsGlobalOrHostVariable(std::string_view name) const;
  // A built-in or plug-in function's entry stub, or 0.
  Addr FindFunction(std::string_view name) const;
  void RefreshFunctions();  // after an import added plug-in functions

  // Labels.
  int NewLabel();
  void DefineLabel(int index);
  void DefineLocalLabel(std::string_view name);
  void DefineFunction(std::string_view name);
  void CheckLocalLabels();
  void CheckFunctions();

  // Storage at the top.
  Addr StoreString(std::string_view text);
  Addr AppendString(std::string_view text);
  // Declares a global and clears its words; false for a duplicate.
  bool DeclareGlobal(std::string_view name, bool isArray, uint32_t count, int pointerLevel, Addr* address);
  void SetGlobalWord(Addr address, uint32_t index, int32_t value);

  // The end of the pass: the overflow check.
  void Finish();

 private:
  struct LabelRecord {
    std::string name;
    bool defined = false;
    uint32_t value = 0;  // the address once defined, else the head of the fix-up chain
  };

  uint32_t Here() const { return start_ + static_cast<uint32_t>(code_); }
  bool InCode(uint32_t address) const;
  void StoreCode(uint32_t address, uint32_t value);
  uint32_t LoadCode(uint32_t address) const;
  void PutWord(uint32_t value);
  void PutOperand(const Operand& o, std::string& line, std::vector<std::string>& refs);
  void PutPatchTarget(std::string& line);
  void Refer(LabelRecord& label);
  void Define(LabelRecord& label, char kind, std::string_view shown);
  LabelRecord& Named(std::vector<LabelRecord>& table, std::unordered_map<std::string, size_t>& index, std::string_view name);
  // Moves the top down by `bytes`; the new top, or 0 when it does not fit.
  Addr TakeTop(uint64_t bytes);
  void WriteData(Addr address, const void* bytes, size_t count);

  struct Resolved {
    enum class Where : uint8_t { None, Stack, Memory } where = Where::None;
    uint32_t value = 0;  // stack distance or address
  };
  Resolved Resolve(std::string_view name) const;
  Operand Destination(const Operand& destination, bool* toStack);

  Diagnostics& diagnostics_;
  Listing* listing_;
  const NameTables* names_;
  Addr start_ = 0;
  uint64_t size_ = 0;
  uint64_t code_ = 0;  // bytes of instructions
  uint64_t data_ = 0;  // bytes of globals and strings
  Addr lastString_ = 0;
  std::string lastText_;  // the string at the top, for joining
  std::vector<uint32_t> pending_;  // addresses of request words
  std::vector<LabelRecord> functions_, locals_, numbered_;
  std::unordered_map<std::string, size_t> functionIndex_, localIndex_;
  std::unordered_map<std::string, Addr> hostVariables_, nativeFunctions_;
};

}  // namespace tv
