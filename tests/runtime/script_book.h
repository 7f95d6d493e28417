// Scripts for the manager's tests, written with the test assembler: a book
// of programs by file name that stands in for the compiler.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runtime/script_manager.h"
#include "tests/support/assembler.h"

namespace tv::test {

// Builds the program of one file; it may look up built-ins by name.
using ScriptSource = std::function<void(Assembler&, const NameTables&)>;

class ScriptBook {
 public:
  // A file that exists and compiles.
  void Add(const std::string& name, ScriptSource source) { sources_[name] = std::move(source); }
  // A file that exists and has `errors` compile errors.
  void AddBroken(const std::string& name, int errors) { broken_[name] = errors; }

  CompilerFactory Factory() {
    return [this](const CompileEnvironment& env) -> std::unique_ptr<CompilePass> {
      return std::make_unique<Pass>(*this, env);
    };
  }
  int passes = 0;  // every pass the manager ran

 private:
  class Pass final : public CompilePass {
   public:
    Pass(ScriptBook& book, const CompileEnvironment& env) : book_(book), env_(env) {}
    void SetBuffer(Addr start, uint32_t size) override {
      start_ = start;
      size_ = size;
    }
    bool OpenListing(std::string_view) override { return true; }
    int Compile(std::string_view fileName) override {
      ++book_.passes;
      std::string name(fileName);
      if (auto b = book_.broken_.find(name); b != book_.broken_.end()) return b->second;
      auto s = book_.sources_.find(name);
      if (s == book_.sources_.end()) return -1;
      s->second(program_, *env_.names);
      if (start_ != 0) {
        if (program_.Size() > size_) return 1;
        program_.WriteTo(start_);
      }
      return 0;
    }
    uint32_t MeasuredLength() const override { return program_.Size(); }
    uint32_t CodeLength() const override { return program_.CodeSize(); }

   private:
    ScriptBook& book_;
    CompileEnvironment env_;
    Addr start_ = 0;
    uint32_t size_ = 0;
    Assembler program_;
  };

  std::map<std::string, ScriptSource> sources_;
  std::map<std::string, int> broken_;
};

// Places `s` with its terminator as data words after the code.
inline void PlaceText(Assembler& a, Label at, std::string_view s) {
  a.Bind(at);
  std::string bytes(s);
  bytes.push_back('\0');
  while (bytes.size() % 4) bytes.push_back('\0');
  for (size_t i = 0; i < bytes.size(); i += 4) {
    uint32_t w = uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8 | uint8_t(bytes[i + 2]) << 16 | uint32_t(uint8_t(bytes[i + 3])) << 24;
    a.Raw(Imm(w));
  }
}

// Calls the built-in `name` with the given argument words; its result goes
// to `result` (or the label's word when given).
inline void CallBuiltin(Assembler& a, const NameTables& names, std::string_view name, std::initializer_list<Operand> args,
                        Operand result) {
  Label call = a.NewLabel();
  a.Emit(Op::LEAS, {Imm(0), OperandOf(call, 2)});
  for (const Operand& o : args) a.Emit(Op::PUSH, {o});
  a.Bind(call);
  a.Emit(Op::CALLUF, {Imm(names.FindFunction(name)->stub), Imm(0), result});
  a.Emit(Op::SUBSP, {Imm(static_cast<int32_t>(4 * args.size()))});
}

}  // namespace tv::test
