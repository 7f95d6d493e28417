// Generated programs run on the interpreter and on the translator must leave
// the same registers, stack, image words and results after every run.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "language/native_functions.h"
#include "tests/support/element_loop.h"
#include "tests/support/machine.h"

namespace tv::test {
namespace {

int32_t Mix(int32_t* args) { return static_cast<int32_t>(static_cast<uint32_t>(args[0]) * 3u + static_cast<uint32_t>(args[1])); }

// What the natives below may see: the image being run, which of its words
// are opcodes (the translator replaces those), and the stack.
struct Observed {
  Addr image = 0;
  std::vector<bool> opcode;
  Addr stackLow = 0, stackHigh = 0;
  std::vector<uint64_t> log;  // one hash per probe call
} gSeen;

// Hashes every word a script could read, so both engines must have written
// everything out by the time a native runs.
int32_t Probe(int32_t* args) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint32_t w) { h = (h ^ w) * 1099511628211ull; };
  for (size_t i = 0; i < gSeen.opcode.size(); ++i) {
    if (!gSeen.opcode[i]) mix(static_cast<uint32_t>(LoadWord(gSeen.image + 4 * static_cast<uint32_t>(i))));
  }
  for (Addr a = gSeen.stackLow; a < gSeen.stackHigh; a += 4) mix(static_cast<uint32_t>(LoadWord(a)));
  gSeen.log.push_back(h);
  return Mix(args);
}

// Writes the word below its arguments: a caller's local or pushed value.
int32_t StackWriter(int32_t* args) {
  Addr below = ScriptMemory::ToAddr(args) - 4;
  if (below >= gSeen.stackLow && below < gSeen.stackHigh) StoreWord(below, args[0] ^ args[1]);
  return Mix(args);
}

// Writes its second argument into the image word its first names, unless
// that is an opcode word: as a plug-in may patch a script's operand.
int32_t WordWriter(int32_t* args) {
  const Addr at = static_cast<Addr>(args[0]);
  const uint32_t word = (at - gSeen.image) / 4;
  if ((at & 3) == 0 && at >= gSeen.image && word < gSeen.opcode.size() && !gSeen.opcode[word]) {
    StoreWord(at, args[1]);
  }
  return Mix(args);
}

// Globals: 0..15 take any value, 16..19 count loops, 20..23 hold pointers
// to general globals.
constexpr int kGeneral = 16, kCounters = 16, kPointers = 20, kGlobals = 24;

// What generated programs may contain besides the basic statements.
// `recursive`: functions also call themselves, at depths a global budget
// bounds, halting and faulting at chosen depths. `elements`: array elements
// as the compiler addresses them.
struct Shapes {
  bool recursive = false;
  bool elements = false;
};

class ProgramGenerator {
 public:
  explicit ProgramGenerator(uint32_t seed, Shapes shapes = {})
      : rng_(seed), recursive_(shapes.recursive), elements_(shapes.elements) {}

  Assembler Generate() {
    static const Addr stubs[] = {NativeFunctions::Instance().Register(Mix), NativeFunctions::Instance().Register(Probe),
                                 NativeFunctions::Instance().Register(StackWriter),
                                 NativeFunctions::Instance().Register(WordWriter)};
    stubs_ = stubs;
    data_ = a_.NewLabel();
    int count = 1 + Pick(5);
    for (int i = 0; i < count; ++i) fns_.push_back({a_.NewLabel(), i == 0 ? 0 : Pick(4), Pick(5), Chance(60)});
    if (recursive_) a_.Emit(Op::MOV, {Imm(4 + Pick(60)), Global(kGlobals)});
    a_.Emit(Op::JMP, {Ref(fns_[0].entry)});
    for (size_t i = 0; i < fns_.size(); ++i) Function(static_cast<int>(i));
    a_.Bind(data_);
    for (int g = 0; g < kGlobals; ++g) a_.Raw(g >= kPointers ? Ref(data_, 4 * Pick(kGeneral)) : Imm(Interesting()));
    if (recursive_) a_.Raw(Imm(0));  // the budget
    return std::move(a_);
  }

 private:
  struct Fn {
    Label entry;
    int params, locals;
    bool returnsValue;
  };

  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }
  uint32_t Interesting() {
    static const uint32_t special[] = {0, 1, 2, 7, 31, 32, 33, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0xFFFFFFF9u, 100};
    return Chance(50) ? special[Pick(12)] : static_cast<uint32_t>(rng_());
  }
  Operand Global(int g) { return Ref(data_, 4 * g); }
  uint32_t LocalDistance(int x) const { return 4 * fn().locals + pushed_ - 4 * x; }
  uint32_t ParamDistance(int i) const { return 4 * fn().locals + pushed_ + 4 + 4 * fn().params - 4 * i; }
  const Fn& fn() const { return fns_[current_]; }

  // Delivers a value into operand word k of the instruction at `consumer`,
  // or returns it as an immediate.
  Operand Source(Label consumer, int k, int depth) {
    if (Chance(30)) return Imm(Interesting());
    if (recursive_) written_.push_back(OperandOf(consumer, k));
    Expr(OperandOf(consumer, k), depth);
    return Imm(static_cast<uint32_t>(rng_()));  // overwritten before use
  }

  void Expr(Operand dst, int depth) {
    int choice = depth > 2 ? 4 + Pick(6) : Pick(13);
    switch (choice) {
      case 0: case 1: case 2: {
        static const Op ops[] = {Op::ADD, Op::SUB, Op::MUL, Op::AND, Op::OR, Op::XOR, Op::SHR, Op::SHL,
                                 Op::CMPBE, Op::CMPLE, Op::CMPAB, Op::CMPME, Op::CMPEQ, Op::CMPNE,
                                 Op::DIV, Op::MOD, Op::MOD2};
        Op op = ops[Pick(17)];
        Label b = a_.NewLabel();
        Operand x = Source(b, 1, depth + 1);
        Operand y;
        bool divides = op == Op::DIV || op == Op::MOD || op == Op::MOD2;
        if (divides && !Chance(3)) {
          int32_t d = 2 + Pick(60);
          y = Imm(Chance(50) ? d : -d);
        } else {
          y = Source(b, 2, depth + 1);
        }
        a_.Bind(b);
        a_.Emit(op, {x, y, dst});
        return;
      }
      case 3: {
        Label u = a_.NewLabel();
        Operand v = Source(u, 1, depth + 1);
        a_.Bind(u);
        a_.Emit(Chance(50) ? Op::CPL : Op::NOT, {v, dst});
        return;
      }
      case 4: case 5: a_.Emit(Op::MOVM, {Global(Pick(kGeneral)), dst}); return;
      case 6:
        if (fn().locals > 0) return (void)a_.Emit(Op::MOVSM, {Imm(LocalDistance(Pick(fn().locals))), dst});
        if (fn().params > 0) return (void)a_.Emit(Op::MOVSM, {Imm(ParamDistance(Pick(fn().params))), dst});
        return (void)a_.Emit(Op::MOV, {Imm(Interesting()), dst});
      case 7: a_.Emit(Op::MOVMMM, {Global(kPointers + Pick(4)), dst}); return;
      case 8:
        if (fn().locals > 0) return (void)a_.Emit(Op::MOVMSM, {Imm(LocalDistance(0)), dst});
        return (void)a_.Emit(Op::MOVRETNUM, {dst});
      case 9:
        if (fn().locals > 0) return (void)a_.Emit(Op::LEAS, {Imm(LocalDistance(Pick(fn().locals))), dst});
        return (void)a_.Emit(Op::MOV, {Global(Pick(kGeneral)), dst});
      case 10: case 11: {
        if (!Call()) return (void)a_.Emit(Op::MOV, {Imm(Interesting()), dst});
        a_.Emit(Op::MOVRETNUM, {dst});
        return;
      }
      default: Native(dst, depth); return;
    }
  }

  bool Call() {
    if (recursive_ && Chance(50)) return SelfCall();
    if (current_ + 1 >= static_cast<int>(fns_.size())) return false;
    const int target = current_ + 1 + Pick(static_cast<int>(fns_.size()) - current_ - 1);
    const int params = fns_[target].params;
    for (int i = 0; i < params; ++i) Push();
    a_.Emit(Op::CALL, {Ref(fns_[target].entry)});
    a_.Emit(Op::SUBSP, {Imm(4 * params)});
    pushed_ -= 4 * params;
    return true;
  }

  void Push() {
    Label p = a_.NewLabel();
    Operand v = Source(p, 1, 2);
    a_.Bind(p);
    a_.Emit(Op::PUSH, {v});
    pushed_ += 4;
  }

  void Native(Operand dst, int depth) {
    if (recursive_) return RecursiveNative(dst);
    Label call = a_.NewLabel();
    a_.Emit(Op::LEAS, {Imm(0), OperandOf(call, 2)});
    Push();
    Push();
    a_.Bind(call);
    a_.Emit(Op::CALLUF, {Imm(stubs_[Pick(3)]), Imm(0), dst});
    a_.Emit(Op::SUBSP, {Imm(8)});
    pushed_ -= 8;
  }

  void Statements(int n, int depth) {
    for (int i = 0; i < n && budget_ > 0; ++i, --budget_) Statement(depth);
  }

  void Statement(int depth) {
    if (elements_ && Chance(15)) return Element(depth);
    switch (Pick(depth > 1 ? 9 : 17)) {
      case 0: case 1: case 2: {  // global = expression
        Label store = a_.NewLabel();
        Expr(OperandOf(store, 1), 0);
        a_.Bind(store);
        a_.Emit(Op::MOV, {Imm(0), Global(Pick(kGeneral))});
        return;
      }
      case 3: {  // local = expression
        if (fn().locals == 0) return;
        if (fn().locals == 1) {  // the pointer local gets another global's address
          a_.Emit(Op::MOVS, {Global(Pick(kGeneral)), Imm(LocalDistance(0))});
          return;
        }
        Label store = a_.NewLabel();
        Expr(OperandOf(store, 1), 0);
        a_.Bind(store);
        a_.Emit(Op::MOVS, {Imm(0), Imm(LocalDistance(1 + Pick(fn().locals - 1)))});
        return;
      }
      case 4: {  // ++ and -- in every form
        if (fn().locals > 1 && Chance(50)) {
          a_.Emit(Chance(50) ? Op::INCS : Op::DECS, {Imm(LocalDistance(1 + Pick(fn().locals - 1)))});
        } else {
          a_.Emit(Chance(50) ? Op::INC : Op::DEC, {Global(Pick(kGeneral))});
        }
        return;
      }
      case 5: {  // *pointer = value; moves between locals and globals
        Label store = a_.NewLabel();
        Operand v = Source(store, 1, 1);
        a_.Bind(store);
        a_.Emit(Op::MOVMM, {v, Global(kPointers + Pick(4))});
        if (fn().locals > 1) {
          a_.Emit(Op::MOVSS, {Imm(LocalDistance(Pick(fn().locals))), Imm(LocalDistance(1 + Pick(fn().locals - 1)))});
          a_.Emit(Op::MOVMS, {Global(Pick(kGeneral)), Imm(LocalDistance(1 + Pick(fn().locals - 1)))});
        }
        a_.Emit(Op::PUSHM, {Global(Pick(kGeneral))});
        a_.Emit(Op::POPM, {Global(Pick(kGeneral))});
        return;
      }
      case 6: {  // call for effect
        if (Call()) a_.Emit(Op::MOVRETNUM, {Global(Pick(kGeneral))});
        return;
      }
      case 7: Native(Global(Pick(kGeneral)), 0); return;
      case 8:
        if (Chance(40)) {
          a_.Emit(Op::HALT);
        } else if (depth > 0 && Chance(40)) {  // divides by zero at some iteration
          Label sub = a_.NewLabel(), div = a_.NewLabel();
          a_.Emit(Op::MOVM, {Global(kCounters + depth - 1), OperandOf(sub, 1)});
          a_.Bind(sub);
          a_.Emit(Op::SUB, {Imm(0), Imm(Pick(4)), OperandOf(div, 2)});
          a_.Bind(div);
          a_.Emit(Op::DIV, {Global(Pick(kGeneral)), Imm(1), Global(Pick(kGeneral))});
        }
        return;
      case 9: case 10: {  // if (a cmp b) { ... } [else { ... }]
        static const Op cmps[] = {Op::CMPBE, Op::CMPLE, Op::CMPAB, Op::CMPME, Op::CMPEQ, Op::CMPNE};
        Label cmp = a_.NewLabel(), branch = a_.NewLabel(), skip = a_.NewLabel(), join = a_.NewLabel();
        Operand x = Source(cmp, 1, 1), y = Source(cmp, 2, 1);
        a_.Bind(cmp);
        a_.Emit(cmps[Pick(6)], {x, y, OperandOf(branch, 1)});
        a_.Bind(branch);
        a_.Emit(Op::IF, {Imm(0), Ref(skip)});
        Statements(1 + Pick(3), depth + 1);
        bool hasElse = Chance(50);
        if (hasElse) a_.Emit(Op::JMP, {Ref(join)});
        a_.Bind(skip);
        if (hasElse) Statements(1 + Pick(2), depth + 1);
        a_.Bind(join);
        return;
      }
      case 11: case 12: {  // a counted loop
        if (depth >= 2) return;
        Operand counter = Global(kCounters + depth);
        Label top = a_.NewLabel(), out = a_.NewLabel();
        a_.Emit(Op::MOV, {Imm(1 + Pick(4)), counter});
        a_.Bind(top);
        Statements(1 + Pick(4), depth + 1);
        CountDown(a_, counter, top, out);
        a_.Bind(out);
        return;
      }
      case 14: case 15: {  // for (local = k; local < n; local++) as the compiler lays it out
        if (depth >= 2 || fn().locals < 2) return;
        const Operand counter = Global(kCounters + depth);  // bounds the loop whatever the body does
        const uint32_t d = LocalDistance(1 + Pick(fn().locals - 1));
        Label test = a_.NewLabel(), cmp = a_.NewLabel(), branch = a_.NewLabel(), body = a_.NewLabel(),
              inc = a_.NewLabel(), out = a_.NewLabel();
        a_.Emit(Op::MOV, {Imm(1 + Pick(6)), counter});
        a_.Emit(Op::MOVS, {Imm(Pick(3)), Imm(d)});
        if (Chance(20)) {  // straight into the body, or to the test's IF, through a patched jump
          Label jump = a_.NewLabel();
          a_.Emit(Op::MOV, {Ref(Chance(50) ? body : branch), OperandOf(jump, 1)});
          a_.Bind(jump);
          a_.Emit(Op::JMP, {Imm(0)});
        }
        a_.Bind(test);
        a_.Emit(Op::MOVSM, {Imm(d), OperandOf(cmp, 1)});
        a_.Bind(cmp);
        a_.Emit(Chance(50) ? Op::CMPBE : Op::CMPLE, {Imm(0), Imm(2 + Pick(6)), OperandOf(branch, 1)});
        a_.Bind(branch);
        a_.Emit(Op::IF, {Imm(0), Ref(out)});
        a_.Emit(Op::JMP, {Ref(body)});
        a_.Bind(inc);
        a_.Emit(Op::INCS, {Imm(d)});
        CountDown(a_, counter, test, out);
        a_.Bind(body);
        loopWords_.push_back(cmp);
        Statements(1 + Pick(4), depth + 1);
        a_.Emit(Op::JMP, {Ref(inc)});
        a_.Bind(out);
        a_.Emit(Op::MOV, {Imm(0), counter});  // a caller's loop on the same counter ends too
        return;
      }
      case 16: {  // a pointer aimed at a stack slot or at a loop's operand word
        const Operand pointer = Global(kPointers + Pick(4));
        if (fn().locals > 0 && (loopWords_.empty() || Chance(60))) {
          a_.Emit(Op::LEAS, {Imm(LocalDistance(Pick(fn().locals))), pointer});
        } else if (!loopWords_.empty()) {
          a_.Emit(Op::MOV, {OperandOf(loopWords_[Pick(static_cast<int>(loopWords_.size()))], 1 + Pick(2)), pointer});
        }
        return;
      }
      default: {  // alt over a computed index
        int n = 1 + Pick(5);
        Label alt = a_.NewLabel(), join = a_.NewLabel();
        Operand index = Imm(static_cast<uint32_t>(Pick(n)));
        if (Chance(80)) {
          Label mod = a_.NewLabel();
          Operand v = Source(mod, 1, 1);
          a_.Bind(mod);
          a_.Emit(Op::MOD2, {v, Imm(n), OperandOf(alt, 1)});
        }
        std::vector<Label> cases;
        std::vector<Operand> targets;
        for (int i = 0; i < n; ++i) {
          cases.push_back(a_.NewLabel());
          targets.push_back(Ref(cases.back()));
        }
        a_.Bind(alt);
        a_.EmitAlt(index, targets);
        for (int i = 0; i < n; ++i) {
          a_.Bind(cases[i]);
          Statements(1 + Pick(2), depth + 1);
          a_.Emit(Op::JMP, {Ref(join)});
        }
        a_.Bind(join);
        return;
      }
    }
  }

  // Calls the function itself while the budget lasts, and at a chosen
  // budget halts or divides by zero first.
  bool SelfCall() {
    const Operand budget = Global(kGlobals);
    Label cmp = a_.NewLabel(), branch = a_.NewLabel(), skip = a_.NewLabel();
    a_.Emit(Op::DEC, {budget});
    if (Chance(30)) {
      Label eq = a_.NewLabel(), test = a_.NewLabel(), over = a_.NewLabel();
      a_.Emit(Op::MOVM, {budget, OperandOf(eq, 1)});
      a_.Bind(eq);
      a_.Emit(Op::CMPEQ, {Imm(0), Imm(Pick(8)), OperandOf(test, 1)});
      a_.Bind(test);
      a_.Emit(Op::IF, {Imm(0), Ref(over)});
      if (Chance(70)) {
        a_.Emit(Op::HALT);
      } else {
        a_.Emit(Op::DIV, {Global(Pick(kGeneral)), Imm(0), Global(Pick(kGeneral))});
      }
      a_.Bind(over);
    }
    a_.Emit(Op::MOVM, {budget, OperandOf(cmp, 1)});
    a_.Bind(cmp);
    a_.Emit(Op::CMPAB, {Imm(0), Imm(0), OperandOf(branch, 1)});
    a_.Bind(branch);
    a_.Emit(Op::IF, {Imm(0), Ref(skip)});
    for (int i = 0; i < fn().params; ++i) Push();
    a_.Emit(Op::CALL, {Ref(fn().entry)});
    a_.Emit(Op::SUBSP, {Imm(4 * fn().params)});
    pushed_ -= 4 * fn().params;
    a_.Bind(skip);
    return true;
  }

  // A native of the four, the last of which writes an operand word that
  // the program patches.
  void RecursiveNative(Operand dst) {
    const int stub = Pick(4);
    Label call = a_.NewLabel();
    a_.Emit(Op::LEAS, {Imm(0), OperandOf(call, 2)});
    if (stub == 3 && !written_.empty()) {
      a_.Emit(Op::PUSH, {written_[Pick(static_cast<int>(written_.size()))]});
      pushed_ += 4;
    } else {
      Push();
    }
    Push();
    a_.Bind(call);
    a_.Emit(Op::CALLUF, {Imm(stubs_[stub]), Imm(0), dst});
    a_.Emit(Op::SUBSP, {Imm(8)});
    pushed_ -= 8;
  }

  void Function(int index) {
    current_ = index;
    pushed_ = 0;
    budget_ = 12 + Pick(20);
    a_.Bind(fn().entry);
    a_.Emit(Op::ADDSP, {Imm(4 * fn().locals)});
    if (fn().locals > 0) a_.Emit(Op::MOVS, {Global(Pick(kGeneral)), Imm(LocalDistance(0))});  // the pointer local
    Statements(budget_, 0);
    Label ret = a_.NewLabel();
    if (fn().returnsValue && fn().locals > 1) a_.Emit(Op::MOVSM, {Imm(LocalDistance(1)), OperandOf(ret, 1)});
    a_.Emit(Op::SUBSP, {Imm(4 * fn().locals)});
    a_.Bind(ret);
    if (fn().returnsValue) {
      a_.Emit(Op::RETURNNUM, {Imm(Interesting())});
    } else {
      a_.Emit(Op::RETURN);
    }
  }

  // Array elements as the compiler addresses them: the base, a local index
  // times 4, their sum as the destination of a store or the source of a
  // load, which an IF may test.
  void Element(int depth) {
    if (fn().locals < 2) return;
    const uint32_t d = LocalDistance(1 + Pick(fn().locals - 1));
    Label mul = a_.NewLabel(), add = a_.NewLabel(), access = a_.NewLabel();
    a_.Emit(Op::MOVS, {Imm(Pick(kGeneral)), Imm(d)});
    a_.Emit(Op::MOV, {Global(0), OperandOf(add, 2)});
    a_.Emit(Op::MOVSM, {Imm(d), OperandOf(mul, 1)});
    a_.Bind(mul);
    a_.Emit(Op::MUL, {Imm(0), Imm(4), OperandOf(add, 1)});
    a_.Bind(add);
    if (Chance(50)) {
      a_.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(access, 2)});
      a_.Bind(access);
      a_.Emit(Op::MOV, {Imm(Interesting()), Imm(0)});
      return;
    }
    a_.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(access, 1)});
    a_.Bind(access);
    Label branch = a_.NewLabel(), skip = a_.NewLabel();
    a_.Emit(Op::MOVM, {Imm(0), depth > 1 ? Global(Pick(kGeneral)) : OperandOf(branch, 1)});
    if (depth > 1) return;
    a_.Bind(branch);
    a_.Emit(Op::IF, {Imm(0), Ref(skip)});
    Statements(1 + Pick(2), depth + 1);
    a_.Bind(skip);
  }

  std::mt19937 rng_;
  Assembler a_;
  Label data_;
  const Addr* stubs_ = nullptr;
  std::vector<Label> loopWords_;  // compares inside loops, for pointers aimed at their operands
  bool recursive_;
  bool elements_;
  std::vector<Operand> written_;  // operand words the program patches
  std::vector<Fn> fns_;
  int current_ = 0;
  uint32_t pushed_ = 0;
  int budget_ = 0;
};

struct Snapshot {
  int result;
  FaultKind fault;
  Addr faultAt;
  uint32_t faultValue;
  Addr ip, sp;
  Word ret;
  std::vector<Word> stack, image;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(Machine& m, const Assembler& program, int result) {
  Snapshot s{result, m.ctx.LastFault().kind, m.ctx.LastFault().instruction, m.ctx.LastFault().value,
             m.ctx.IP(), m.ctx.SP(), m.ctx.RET(), {}, {}};
  for (Addr a = m.ctx.StackBottom(); a < m.ctx.StackTop(); a += 4) s.stack.push_back(LoadWord(a));
  for (uint32_t i = 0; i < program.Size() / 4; ++i) s.image.push_back(m.WordAt(4 * i));
  for (uint32_t start : program.InstructionOffsets()) s.image[start / 4] = 0;  // native addresses in one engine
  return s;
}

std::vector<Snapshot> RunAll(Machine& m, const Assembler& program, Engine engine) {
  std::vector<Snapshot> out;
  EXPECT_EQ(m.Load(program, engine), 0);
  gSeen.image = m.image;
  gSeen.opcode.assign(program.Size() / 4, false);
  for (uint32_t start : program.InstructionOffsets()) gSeen.opcode[start / 4] = true;
  gSeen.stackLow = m.ctx.StackBottom();
  gSeen.stackHigh = m.ctx.StackTop();
  gSeen.log.clear();
  for (int run = 0; run < 100; ++run) {
    int r = m.ctx.Run();
    out.push_back(Take(m, program, r));
    if (r != 1) break;
  }
  return out;
}

// Loops whose operand words live in registers until the loop is left: each
// program below leaves its loop, faults in it or has its words read and
// written through pointers at a chosen pass, and both engines must leave the
// same memory behind.
// z = 100 / (local - k): divides by zero when the local reaches k.
void DivideByZeroAt(Assembler& a, uint32_t local, int k, Label z) {
  Label sub = a.NewLabel(), div = a.NewLabel();
  a.Emit(Op::MOVSM, {Imm(local), OperandOf(sub, 1)});
  a.Bind(sub);
  a.Emit(Op::SUB, {Imm(0), Imm(k), OperandOf(div, 2)});
  a.Bind(div);
  a.Emit(Op::DIV, {Imm(100), Imm(1), Ref(z)});
}

// Counts n down to the loop's next pass, then (at out) drops the frame and
// returns; the zero words follow.
void EndLoop(Assembler& a, Label n, Label top, Label out, uint32_t frame, std::initializer_list<Label> zeros) {
  CountDown(a, Ref(n), top, out);
  a.Bind(out);
  a.Emit(Op::SUBSP, {Imm(frame)});
  a.Emit(Op::RETURN);
  for (Label l : zeros) {
    a.Bind(l);
    a.Raw(Imm(0));
  }
}

struct LoopWordsCase {
  const char* name;
  void (*build)(Assembler& a, int pass);
};

// for (i = 1; ; i++) { y = i * y; w = w == 0; z = 100 / (i - pass); } with
// y, w and the divisor patched into their instructions' own words.
void ProductIntoItsOwnWordThenFault(Assembler& a, int pass) {
  Label top = a.NewLabel(), mul = a.NewLabel(), cmp = a.NewLabel(), n = a.NewLabel(), z = a.NewLabel();
  a.Emit(Op::ADDSP, {Imm(4)});
  a.Emit(Op::MOVS, {Imm(1), Imm(4)});
  a.Emit(Op::MOV, {Imm(12), Ref(n)});
  a.Bind(top);
  a.Emit(Op::INCS, {Imm(4)});
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(mul, 1)});
  a.Bind(mul);
  a.Emit(Op::MUL, {Imm(0), Imm(3), OperandOf(mul, 2)});
  a.Bind(cmp);
  a.Emit(Op::CMPEQ, {Imm(3), Imm(0), OperandOf(cmp, 1)});  // w = w == 0
  DivideByZeroAt(a, 4, pass + 1, z);
  EndLoop(a, n, top, a.NewLabel(), 4, {n, z});
}

// Words written before and after a test that leaves the loop from the middle
// of its body at the chosen pass.
void LeaveFromTheMiddle(Assembler& a, int pass) {
  Label top = a.NewLabel(), mul = a.NewLabel(), cmp = a.NewLabel(), branch = a.NewLabel(), add = a.NewLabel();
  Label keep = a.NewLabel(), out = a.NewLabel(), early = a.NewLabel(), n = a.NewLabel(), g = a.NewLabel();
  a.Emit(Op::ADDSP, {Imm(8)});
  a.Emit(Op::MOVS, {Imm(0), Imm(4)});
  a.Emit(Op::MOVS, {Imm(5), Imm(8)});
  a.Emit(Op::MOV, {Imm(9), Ref(n)});
  a.Bind(top);
  a.Emit(Op::INCS, {Imm(4)});
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(mul, 1)});
  a.Bind(mul);
  a.Emit(Op::MUL, {Imm(0), Imm(7), OperandOf(add, 2)});
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(cmp, 1)});
  a.Bind(cmp);
  a.Emit(Op::CMPEQ, {Imm(0), Imm(pass), OperandOf(branch, 1)});
  a.Bind(branch);
  a.Emit(Op::IF, {Imm(0), Ref(keep)});
  a.Emit(Op::JMP, {Ref(early)});
  a.Bind(keep);
  a.Emit(Op::MOVSM, {Imm(8), OperandOf(add, 1)});
  a.Bind(add);
  a.Emit(Op::ADD, {Imm(0), Imm(0), Ref(g)});
  a.Emit(Op::MOVM, {Ref(g), OperandOf(add, 1)});  // a word whose old value only memory had
  CountDown(a, Ref(n), top, out);
  a.Bind(out);
  a.Emit(Op::SUBSP, {Imm(8)});
  a.Emit(Op::RETURN);
  a.Bind(early);  // outside the loop's code
  a.Emit(Op::MOVS, {Imm(77), Imm(8)});
  a.Emit(Op::JMP, {Ref(out)});
  for (Label l : {n, g}) {
    a.Bind(l);
    a.Raw(Imm(0));
  }
}

// Sums one of the loop's deferred words read through a pointer on every
// pass and, at the last pass, stores through another pointer into the
// instructions, between the write of a deferred word and its reader.
void PointersAtDeferredWords(Assembler& a, int pass) {
  Label top = a.NewLabel(), add = a.NewLabel(), sum = a.NewLabel(), test = a.NewLabel(), branch = a.NewLabel();
  Label next = a.NewLabel(), late = a.NewLabel(), out = a.NewLabel(), n = a.NewLabel(), g = a.NewLabel();
  Label h = a.NewLabel(), ptr = a.NewLabel(), ptr2 = a.NewLabel();
  a.Emit(Op::ADDSP, {Imm(4)});
  a.Emit(Op::MOVS, {Imm(0), Imm(4)});
  a.Emit(Op::MOV, {Imm(pass), Ref(n)});
  a.Bind(top);
  a.Emit(Op::INCS, {Imm(4)});
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(add, 1)});
  a.Bind(add);
  a.Emit(Op::ADD, {Imm(0), Imm(1000), OperandOf(late, 2)});
  a.Emit(Op::MOVMMM, {Ref(ptr), OperandOf(sum, 1)});  // ADD.x as it stands
  a.Emit(Op::MOVM, {Ref(g), OperandOf(sum, 2)});
  a.Bind(sum);
  a.Emit(Op::ADD, {Imm(0), Imm(0), Ref(g)});
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(test, 1)});
  a.Bind(test);
  a.Emit(Op::CMPEQ, {Imm(0), Imm(pass), OperandOf(branch, 1)});
  a.Bind(branch);
  a.Emit(Op::IF, {Imm(0), Ref(next)});
  a.Emit(Op::MOVMM, {Imm(5), Ref(ptr2)});  // into the next ADD.x, rewritten at once
  a.Bind(next);
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(late, 1)});
  a.Bind(late);
  a.Emit(Op::ADD, {Imm(0), Imm(0), Ref(h)});
  CountDown(a, Ref(n), top, out);
  a.Bind(out);
  a.Emit(Op::SUBSP, {Imm(4)});
  a.Emit(Op::RETURN);
  for (Label l : {n, g, h}) {
    a.Bind(l);
    a.Raw(Imm(0));
  }
  a.Bind(ptr);
  a.Raw(OperandOf(add, 1));
  a.Bind(ptr2);
  a.Raw(OperandOf(late, 1));
}

// Two for loops as the compiler lays them out, the inner one under an if
// and its test result read through a pointer (on odd passes) inside and
// after it, and a divide by zero in the outer one at the chosen pass (none
// after the fourth).
void NestedLoopsReadTheirTests(Assembler& a, int pass) {
  Label oinc = a.NewLabel(), obody = a.NewLabel(), ibranch = a.NewLabel(), iinc = a.NewLabel(), ibody = a.NewLabel();
  Label iend = a.NewLabel(), done = a.NewLabel(), g = a.NewLabel();
  Label z = a.NewLabel(), ptr = a.NewLabel(), flag = a.NewLabel();
  auto sumThroughPointer = [&] {
    if (pass % 2 == 0) return;
    Label add = a.NewLabel();
    a.Emit(Op::MOVMMM, {Ref(ptr), OperandOf(add, 1)});
    a.Emit(Op::MOVM, {Ref(g), OperandOf(add, 2)});
    a.Bind(add);
    a.Emit(Op::ADD, {Imm(0), Imm(0), Ref(g)});
  };
  // for (local = 0; local < limit; local++) body, out when done.
  auto loop = [&](uint32_t local, uint32_t limit, Label branch, Label inc, Label body, Label out) {
    Label test = a.NewLabel(), cmp = a.NewLabel();
    a.Emit(Op::MOVS, {Imm(0), Imm(local)});
    a.Bind(test);
    a.Emit(Op::MOVSM, {Imm(local), OperandOf(cmp, 1)});
    a.Bind(cmp);
    a.Emit(Op::CMPBE, {Imm(0), Imm(limit), OperandOf(branch, 1)});
    a.Bind(branch);
    a.Emit(Op::IF, {Imm(7), Ref(out)});  // 7 until the test first runs
    a.Emit(Op::JMP, {Ref(body)});
    a.Bind(inc);
    a.Emit(Op::INCS, {Imm(local)});
    a.Emit(Op::JMP, {Ref(test)});
    a.Bind(body);
  };
  a.Emit(Op::ADDSP, {Imm(8)});
  loop(8, 5, a.NewLabel(), oinc, obody, done);
  // if (flag) for (...) ...: the inner loop's way out is also the if's.
  Label flagIf = a.NewLabel();
  a.Emit(Op::MOVM, {Ref(flag), OperandOf(flagIf, 1)});
  a.Bind(flagIf);
  a.Emit(Op::IF, {Imm(0), Ref(iend)});
  loop(4, 3, ibranch, iinc, ibody, iend);
  sumThroughPointer();
  a.Emit(Op::JMP, {Ref(iinc)});
  a.Bind(iend);
  DivideByZeroAt(a, 8, pass, z);
  sumThroughPointer();
  a.Emit(Op::JMP, {Ref(oinc)});
  a.Bind(done);
  a.Emit(Op::SUBSP, {Imm(8)});
  a.Emit(Op::RETURN);
  for (Label l : {g, z}) {
    a.Bind(l);
    a.Raw(Imm(0));
  }
  a.Bind(flag);
  a.Raw(Imm(1));
  a.Bind(ptr);
  a.Raw(OperandOf(ibranch, 1));
}

// So many locals that no register is left for an operand word: the loop's
// test result is only followed, and read through a pointer in the body.
void LocalsTakeEveryRegister(Assembler& a, int pass) {
  Label test = a.NewLabel(), cmp = a.NewLabel(), branch = a.NewLabel(), done = a.NewLabel(), g = a.NewLabel();
  Label ptr = a.NewLabel();
  a.Emit(Op::ADDSP, {Imm(40)});
  a.Emit(Op::MOVS, {Imm(0), Imm(4)});
  a.Bind(test);
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(cmp, 1)});
  a.Bind(cmp);
  a.Emit(Op::CMPBE, {Imm(0), Imm(pass + 1), OperandOf(branch, 1)});
  a.Bind(branch);
  a.Emit(Op::IF, {Imm(0), Ref(done)});
  for (uint32_t d = 8; d <= 40; d += 4) a.Emit(Op::INCS, {Imm(d)});
  a.Emit(Op::MOVMMM, {Ref(ptr), Ref(g)});
  a.Emit(Op::INCS, {Imm(4)});
  a.Emit(Op::JMP, {Ref(test)});
  a.Bind(done);
  a.Emit(Op::SUBSP, {Imm(40)});
  a.Emit(Op::RETURN);
  a.Bind(g);
  a.Raw(Imm(0));
  a.Bind(ptr);
  a.Raw(OperandOf(branch, 1));
}

// The way on from a loop's test is also where the loop is first entered,
// and faults there at the chosen pass.
void TestFallsIntoAJoin(Assembler& a, int pass) {
  Label top = a.NewLabel(), cmp = a.NewLabel(), branch = a.NewLabel(), join = a.NewLabel(), out = a.NewLabel();
  Label n = a.NewLabel(), z = a.NewLabel();
  a.Emit(Op::ADDSP, {Imm(4)});
  a.Emit(Op::MOVS, {Imm(0), Imm(4)});
  a.Emit(Op::MOV, {Imm(10), Ref(n)});
  a.Emit(Op::JMP, {Ref(join)});
  a.Bind(top);
  a.Emit(Op::INCS, {Imm(4)});
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(cmp, 1)});
  a.Bind(cmp);
  a.Emit(Op::CMPBE, {Imm(0), Imm(100), OperandOf(branch, 1)});
  a.Bind(branch);
  a.Emit(Op::IF, {Imm(0), Ref(out)});
  a.Bind(join);
  DivideByZeroAt(a, 4, pass, z);
  EndLoop(a, n, top, out, 4, {n, z});
}

TEST(VmDifferential, LoopWordsAgreeAtEveryWayOut) {
  if (!TranslatorAvailable()) GTEST_SKIP() << "no translator on this host";
  static const LoopWordsCase kCases[] = {
      {"a product into its own word, then a fault", ProductIntoItsOwnWordThenFault},
      {"leaving from the middle of the body", LeaveFromTheMiddle},
      {"pointers at deferred words", PointersAtDeferredWords},
      {"nested loops reading their tests", NestedLoopsReadTheirTests},
      {"locals taking every register", LocalsTakeEveryRegister},
      {"a test falling into a join", TestFallsIntoAJoin},
  };
  for (const LoopWordsCase& c : kCases) {
    for (int pass = 1; pass <= 6; ++pass) {
      Assembler program;
      c.build(program, pass);
      Machine m(4096);
      const std::vector<Snapshot> interpreted = RunAll(m, program, Engine::Interpreter);
      const std::vector<Snapshot> translated = RunAll(m, program, Engine::Translator);
      EXPECT_TRUE(interpreted == translated) << c.name << ", pass " << pass;
    }
  }
}

// A for loop storing elements whose third pass stores into one of the
// loop's own operand words: the stride and the base, computed before the
// loop, send the first two passes to scratch words.
ElementLoop ElementLoopStoringIntoItself(Op cmp, bool sumStep, size_t target, int value) {
  return MakeElementLoop(cmp, 1, 10, sumStep, {}, [&](ElementLoop& p) {
    Assembler& a = p.a;
    std::vector<Operand> words = {OperandOf(p.test[0], 1), OperandOf(p.test[0], 2), OperandOf(p.test[1], 1),
                                  OperandOf(p.test[1], 2), OperandOf(p.test[2], 3), OperandOf(p.test[3], 2),
                                  OperandOf(p.test[4], 1), OperandOf(p.step[3], 1), OperandOf(p.step[4], 1),
                                  OperandOf(p.body[0], 2), OperandOf(p.body[1], 1), OperandOf(p.body[1], 2),
                                  OperandOf(p.body[2], 3), OperandOf(p.body[3], 3), OperandOf(p.body[4], 1),
                                  OperandOf(p.body[5], 1)};
    if (sumStep) {
      for (Operand w : {OperandOf(p.step[0], 1), OperandOf(p.step[0], 2), OperandOf(p.step[1], 1),
                        OperandOf(p.step[1], 2), OperandOf(p.step[2], 3), OperandOf(p.step[3], 2)}) {
        words.push_back(w);
      }
    }
    const Operand word = words[target % words.size()];
    const Operand values[] = {Imm(0),      Imm(1),           Imm(0x10u),       Imm(12 + 4 + 4),
                              Ref(p.out),  Ref(p.test[0], 2), Ref(p.body[0]), Ref(sumStep ? p.step[0] : p.step[3])};
    const Operand second = Ref(p.scratch, 4 * 64);
    Label doubled = a.NewLabel(), base = a.NewLabel();
    // stride = word - second; base = second - 2 * stride.
    a.Emit(Op::SUB, {word, second, OperandOf(p.body[2], 2)});
    a.Emit(Op::MOVM, {OperandOf(p.body[2], 2), OperandOf(doubled, 1)});
    a.Bind(doubled);
    a.Emit(Op::MUL, {Imm(0), Imm(2), OperandOf(base, 2)});
    a.Bind(base);
    a.Emit(Op::SUB, {second, Imm(0), OperandOf(p.body[0], 1)});
    a.Emit(Op::MOV, {values[static_cast<size_t>(value) % std::size(values)], OperandOf(p.body[4], 1)});
  });
}

// RunAll, with a stop requested if the runs take longer than a moment (a
// store that leaves j unchanged loops for ever).
std::vector<Snapshot> RunAllBounded(Machine& m, const Assembler& program, Engine engine) {
  std::mutex lock;
  std::condition_variable done;
  bool ended = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> hold(lock);
    if (!done.wait_for(hold, std::chrono::milliseconds(50), [&] { return ended; })) VMContext::RequestStop();
  });
  std::vector<Snapshot> out = RunAll(m, program, engine);
  {
    std::lock_guard<std::mutex> hold(lock);
    ended = true;
  }
  done.notify_one();
  watchdog.join();
  VMContext::ClearStopRequest();
  return out;
}

TEST(VmDifferential, ElementLoopsStoringIntoTheirOwnWordsAgree) {
  if (!TranslatorAvailable()) GTEST_SKIP() << "no translator on this host";
  const Op compares[] = {Op::CMPBE, Op::CMPLE, Op::CMPAB, Op::CMPME, Op::CMPEQ, Op::CMPNE};
  int programs = 0, faulted = 0, endless = 0, rewritten = 0;
  for (bool sum : {true, false}) {
    for (size_t target = 0; target < 22; ++target) {
      for (int value = 0; value < 8; ++value) {
        if (!sum && target >= 16) continue;
        const ElementLoop loop = ElementLoopStoringIntoItself(compares[(target + value) % 6], sum, target, value);
        const Assembler& program = loop.a;
        Machine m(4096);
        const std::vector<Snapshot> interpreted = RunAllBounded(m, program, Engine::Interpreter);
        // Translated code does not read opcode words: a store into one
        // (through a destination the loop rewrote) is the interpreter's alone.
        const std::vector<uint32_t> linked = program.Link(m.image);
        bool intact = true;
        for (uint32_t start : program.InstructionOffsets()) intact &= static_cast<uint32_t>(m.WordAt(start)) == linked[start / 4];
        if (!intact) {
          ++rewritten;
          continue;
        }
        const std::vector<Snapshot> translated = RunAllBounded(m, program, Engine::Translator);
        auto stopped = [](const std::vector<Snapshot>& s) { return s.back().fault == FaultKind::Stopped; };
        if (stopped(interpreted) || stopped(translated)) {
          EXPECT_EQ(stopped(interpreted), stopped(translated)) << "word " << target << ", value " << value;
          ++endless;
          continue;
        }
        EXPECT_TRUE(interpreted == translated) << (sum ? "sum" : "increment") << ", word " << target << ", value "
                                               << value;
        ++programs;
        faulted += interpreted.back().result == VMContext::kFault;
      }
    }
  }
  EXPECT_GT(faulted, programs / 10) << "some stores must break the loop";
  EXPECT_LT(faulted, programs) << "and some must not";
  EXPECT_LT(endless, programs / 10);
  EXPECT_LT(rewritten, programs / 4);
}

// for (k = 1; k <= 4; k++, j++) { sum += *(base + 4k); *(base + 4k) = 4; }, each
// address made by MUL and ADD as the compiler lays out an array element, from a base just before the
// image's own data, just before its end, at a homed slot or unaligned. The
// instructions end with a jump whose target word such a store may rewrite.
void StoresAroundOwnData(Assembler& a, int where, Addr stackBottom) {
  Label code = a.NewLabel(), ret = a.NewLabel(), top = a.NewLabel(), mul = a.NewLabel(), add = a.NewLabel();
  Label st = a.NewLabel(), out = a.NewLabel(), pad = a.NewLabel(), n = a.NewLabel(), base = a.NewLabel();
  Label end = a.NewLabel(), mul2 = a.NewLabel(), add2 = a.NewLabel(), ld = a.NewLabel(), acc = a.NewLabel(), sum = a.NewLabel();
  a.Emit(Op::JMP, {Ref(code)});
  a.Bind(ret);
  a.Emit(Op::SUBSP, {Imm(8)});
  a.Emit(Op::RETURN);
  a.Bind(code);
  a.Emit(Op::ADDSP, {Imm(8)});
  a.Emit(Op::MOVS, {Imm(0), Imm(4)});
  a.Emit(Op::MOVS, {Imm(0), Imm(8)});
  a.Emit(Op::MOV, {Imm(4), Ref(n)});
  a.Bind(top);
  a.Emit(Op::INCS, {Imm(8)});  // a second local at home, which a hit must not lose
  a.Emit(Op::INCS, {Imm(4)});
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(mul, 1)});
  a.Bind(mul);
  a.Emit(Op::MUL, {Imm(0), Imm(4), OperandOf(add, 2)});
  a.Emit(Op::MOVM, {Ref(base), OperandOf(add, 1)});
  a.Bind(add);
  a.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(st, 2)});
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(mul2, 1)});  // sum += *(base + 4k) first
  a.Bind(mul2);
  a.Emit(Op::MUL, {Imm(0), Imm(4), OperandOf(add2, 2)});
  a.Emit(Op::MOVM, {Ref(base), OperandOf(add2, 1)});
  a.Bind(add2);
  a.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(ld, 1)});
  a.Bind(ld);
  a.Emit(Op::MOVM, {Imm(0), OperandOf(acc, 1)});
  a.Emit(Op::MOVM, {Ref(sum), OperandOf(acc, 2)});
  a.Bind(acc);
  a.Emit(Op::ADD, {Imm(0), Imm(0), Ref(sum)});
  a.Bind(st);
  a.Emit(Op::MOV, {Imm(4), Imm(0)});  // what the MUL's constant already is
  CountDown(a, Ref(n), top, out);
  a.Bind(out);
  a.Emit(Op::JMP, {Ref(ret)});
  a.Bind(pad);  // the own data starts here
  for (int i = 0; i < 4; ++i) a.Raw(Imm(0));
  a.Bind(n);
  a.Raw(Imm(0));
  a.Bind(sum);
  a.Raw(Imm(0));
  a.Bind(base);
  const int kExtra = 64;  // what Machine::Load allocates past the program
  switch (where) {
    case 0: a.Raw(Ref(pad, -4)); break;              // its first words
    case 1: a.Raw(Ref(pad, -6)); break;              // across the jump's target word into it
    case 2: a.Raw(Ref(pad, -8)); break;              // the jump's target word
    case 3: a.Raw(Ref(end, kExtra - 20)); break;     // up to its last word
    case 4: a.Raw(Imm(stackBottom + 8 - 8)); break;  // j at the first pass, k itself at the second
    case 5: a.Raw(Ref(mul, 0)); break;                // the loop's own operand words
    case 6: a.Raw(Ref(add, 4)); break;                // the product's word, then ADD's destination
    default: a.Raw(Ref(pad, -3)); break;             // unaligned
  }
  a.Bind(end);
}

TEST(VmDifferential, ArrayStoresAgreeAroundTheImagesOwnData) {
  if (!TranslatorAvailable()) GTEST_SKIP() << "no translator on this host";
  for (int where = 0; where < 8; ++where) {
    Machine m(4096);
    Assembler program;
    StoresAroundOwnData(program, where, m.ctx.StackBottom());
    auto extra = [&] {
      std::vector<Word> words;
      for (uint32_t i = 0; i < 16; ++i) words.push_back(m.WordAt(program.Size() + 4 * i));
      return words;
    };
    const std::vector<Snapshot> interpreted = RunAll(m, program, Engine::Interpreter);
    const std::vector<Word> interpretedExtra = extra();
    std::memset(HostPtr(m.image + program.Size()), 0, 64);  // Load leaves what lies past the program
    const std::vector<Snapshot> translated = RunAll(m, program, Engine::Translator);
    EXPECT_TRUE(interpreted == translated) << "case " << where;
    EXPECT_EQ(interpretedExtra, extra()) << "case " << where;
    if (where == 0 || where == 3 || where == 7) EXPECT_EQ(translated.back().result, 0) << "case " << where;
  }
}

struct Tally {
  int finished = 0, faulted = 0, halts = 0;
};

// Runs the seeds' programs on both engines and compares every run.
Tally CompareEngines(uint32_t seeds, Shapes shapes) {
  Tally t;
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    Assembler program = ProgramGenerator(seed, shapes).Generate();
    Machine m(4096);
    std::vector<Snapshot> interpreted = RunAll(m, program, Engine::Interpreter);
    const std::vector<uint64_t> probes = gSeen.log;
    std::vector<Snapshot> translated = RunAll(m, program, Engine::Translator);
    EXPECT_EQ(probes, gSeen.log) << "seed " << seed << ": memory seen by a native differs";
    EXPECT_EQ(interpreted.size(), translated.size()) << "seed " << seed;
    if (::testing::Test::HasFailure()) return t;
    for (size_t i = 0; i < interpreted.size(); ++i) {
      const Snapshot &x = interpreted[i], &y = translated[i];
      EXPECT_EQ(x.result, y.result) << "seed " << seed << " run " << i;
      EXPECT_EQ(x.fault, y.fault) << "seed " << seed << " run " << i;
      EXPECT_EQ(x.faultAt, y.faultAt) << "seed " << seed;
      EXPECT_EQ(x.ip, y.ip) << "seed " << seed << " run " << i;
      EXPECT_EQ(x.sp, y.sp) << "seed " << seed << " run " << i;
      EXPECT_EQ(x.ret, y.ret) << "seed " << seed << " run " << i;
      EXPECT_EQ(x.stack, y.stack) << "seed " << seed << " run " << i;
      for (size_t w = 0; w < x.image.size(); ++w) {
        EXPECT_EQ(x.image[w], y.image[w]) << "seed " << seed << " word " << w;
        if (x.image[w] != y.image[w]) break;
      }
      if (::testing::Test::HasFailure()) return t;
    }
    t.halts += static_cast<int>(interpreted.size()) - 1;
    (interpreted.back().result == 0 ? t.finished : t.faulted)++;
  }
  return t;
}

TEST(VmDifferential, EnginesAgreeOnGeneratedPrograms) {
  if (!TranslatorAvailable()) GTEST_SKIP() << "no translator on this host";
  Tally t = CompareEngines(600, {});
  // The generator must exercise the machine, not just fault early.
  EXPECT_GT(t.finished, 250);
  EXPECT_GT(t.halts, 300);
  RecordProperty("finished", t.finished);
  RecordProperty("faulted", t.faulted);
}

TEST(VmDifferential, EnginesAgreeOnProgramsWithArrayElements) {
  if (!TranslatorAvailable()) GTEST_SKIP() << "no translator on this host";
  Tally t = CompareEngines(300, {.elements = true});
  EXPECT_GT(t.finished, 100);
}

// Recursion: calls at random depths, halts and faults deep inside, natives
// that hash, write the stack or patch an operand word at every level.
TEST(VmDifferential, EnginesAgreeOnRecursivePrograms) {
  if (!TranslatorAvailable()) GTEST_SKIP() << "no translator on this host";
  Tally t = CompareEngines(400, {.recursive = true});
  EXPECT_GT(t.finished, 150);
  EXPECT_GT(t.halts, 3000);
  RecordProperty("finished", t.finished);
  RecordProperty("faulted", t.faulted);
}

}  // namespace
}  // namespace tv::test
