// A recursive function whose operand words the translator keeps in
// registers: whatever looks at memory in the middle of the recursion (a
// halt, a fault, a native, a pointer) must find what the interpreter leaves.
#include <gtest/gtest.h>

#include <tuple>

#include "language/native_functions.h"
#include "tests/support/machine.h"

namespace tv::test {
namespace {

// What the recording native saw, and the word it writes.
struct Seen {
  Addr word = 0;          // read at each call
  Addr target = 0;        // written with `value` when not 0
  uint32_t value = 0;
  std::vector<Word> log;  // the word and RET at each call
} gCall;

int32_t Record(int32_t*) {
  gCall.log.push_back(LoadWord(gCall.word));
  gCall.log.push_back(static_cast<Word>(LoadWord(gCall.target == 0 ? gCall.word : gCall.target)));
  if (gCall.target != 0) StoreWord(gCall.target, static_cast<Word>(gCall.value));
  return 5;
}

// What the base case of the recursion does besides returning its argument.
enum class Base { Nothing, Halt, DivideByZeroAtTheFifth, Native, PointerStore, PointerLoad, MisalignedLoad, PushedWord, MisalignedStore,
                  RetThroughPointer, LoopPointerLoad };

struct Fib {
  Assembler a;
  Label f = a.NewLabel(), cmp = a.NewLabel(), rec = a.NewLabel(), ret1 = a.NewLabel(), result = a.NewLabel();
  Label counter = a.NewLabel(), pointer = a.NewLabel(), seen = a.NewLabel(), passes = a.NewLabel();
};

// f(the argument at `distance` minus `minus`), as the compiler lays it out,
// its SUB at `sub`. `call`: false leaves the CALL out.
void CallWithArgumentMinus(Assembler& a, Label f, uint32_t distance, uint32_t minus, Label sub, bool call = true) {
  Label push = a.NewLabel();
  a.Emit(Op::MOVSM, {Imm(distance), OperandOf(sub, 1)});
  a.Bind(sub);
  a.Emit(Op::SUB, {Imm(0), Imm(minus), OperandOf(push, 1)});
  a.Bind(push);
  a.Emit(Op::PUSH, {Imm(0)});
  if (call) a.Emit(Op::CALL, {Ref(f)});
  a.Emit(Op::SUBSP, {Imm(4)});
}

// fib(n) as the compiler lays it out, its base case extended.
Fib Program(uint32_t n, Base base) {
  Fib p;
  Assembler& a = p.a;
  Label branch = a.NewLabel(), push2 = a.NewLabel(), add = a.NewLabel(), ret2 = a.NewLabel();
  if (base != Base::RetThroughPointer) a.Emit(Op::MOV, {OperandOf(p.ret1, 1), Ref(p.pointer)});
  a.Emit(Op::PUSH, {Imm(n)});
  a.Emit(Op::CALL, {Ref(p.f)});
  a.Emit(Op::SUBSP, {Imm(4)});
  a.Emit(Op::MOVRETNUM, {Ref(p.result)});
  a.Emit(Op::RETURN);
  a.Bind(p.f);
  a.Emit(Op::MOVSM, {Imm(8), OperandOf(p.cmp, 1)});
  a.Bind(p.cmp);
  a.Emit(Op::CMPBE, {Imm(0xDEADBEEF), Imm(2), OperandOf(branch, 1)});
  a.Bind(branch);
  a.Emit(Op::IF, {Imm(0), Ref(p.rec)});
  a.Emit(Op::MOVSM, {Imm(8), OperandOf(p.ret1, 1)});
  switch (base) {
    case Base::Nothing: break;
    case Base::Halt: a.Emit(Op::HALT); break;
    case Base::DivideByZeroAtTheFifth: {
      Label div = a.NewLabel();
      a.Emit(Op::DEC, {Ref(p.counter)});
      a.Emit(Op::MOVM, {Ref(p.counter), OperandOf(div, 2)});
      a.Bind(div);
      a.Emit(Op::DIV, {Imm(7), Imm(1), Ref(p.seen)});
      break;
    }
    case Base::Native: {
      Label call = a.NewLabel();
      a.Emit(Op::LEAS, {Imm(0), OperandOf(call, 2)});
      a.Bind(call);
      a.Emit(Op::CALLUF, {Imm(NativeFunctions::Instance().Register(Record)), Imm(0), Ref(p.seen)});
      break;
    }
    case Base::PointerStore: a.Emit(Op::MOVMM, {Imm(77), Ref(p.pointer)}); break;
    case Base::MisalignedStore:  // the compare's patched word gets a high half, its constant stays 2
      a.Emit(Op::MOV, {Imm(0x00027777), Ref(p.cmp, 6)});
      break;
    case Base::PointerLoad:
    case Base::RetThroughPointer:
    case Base::MisalignedLoad:
    case Base::PushedWord: {  // seen += the word loaded
      Label sum = a.NewLabel();
      a.Emit(Op::MOVM, {Ref(p.seen), OperandOf(sum, 2)});
      if (base == Base::PointerLoad || base == Base::RetThroughPointer) {
        a.Emit(Op::MOVMMM, {Ref(p.pointer), OperandOf(sum, 1)});
      } else if (base == Base::PushedWord) {
        a.Emit(Op::PUSHM, {OperandOf(p.cmp, 1)});
        a.Emit(Op::POPM, {OperandOf(sum, 1)});
      } else {  // the high half of the compare's patched word, the low half of its constant
        a.Emit(Op::MOVM, {Ref(p.cmp, 6), OperandOf(sum, 1)});
      }
      a.Bind(sum);
      a.Emit(Op::ADD, {Imm(0), Imm(0), Ref(p.seen)});
      break;
    }
    case Base::LoopPointerLoad: {  // three passes of seen += *pointer + n, in a loop of its own
      Label top = a.NewLabel(), sum = a.NewLabel(), plus = a.NewLabel(), out = a.NewLabel();
      a.Emit(Op::MOV, {Imm(3), Ref(p.passes)});
      a.Bind(top);
      a.Emit(Op::MOVM, {Ref(p.seen), OperandOf(sum, 2)});
      a.Emit(Op::MOVMMM, {Ref(p.pointer), OperandOf(sum, 1)});
      a.Bind(sum);
      a.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(plus, 1)});
      a.Emit(Op::MOVSM, {Imm(8), OperandOf(plus, 2)});
      a.Bind(plus);
      a.Emit(Op::ADD, {Imm(0), Imm(0), Ref(p.seen)});
      CountDown(a, Ref(p.passes), top, out);
      a.Bind(out);
      break;
    }
  }
  a.Bind(p.ret1);
  a.Emit(Op::RETURNNUM, {Imm(0xBEEF)});
  a.Bind(p.rec);
  CallWithArgumentMinus(a, p.f, 8, 1, a.NewLabel());
  a.Emit(Op::MOVRETNUM, {OperandOf(push2, 1)});
  a.Bind(push2);
  a.Emit(Op::PUSH, {Imm(0)});
  CallWithArgumentMinus(a, p.f, 12, 2, a.NewLabel());
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(add, 1)});
  a.Emit(Op::SUBSP, {Imm(4)});
  a.Emit(Op::MOVRETNUM, {OperandOf(add, 2)});
  a.Bind(add);
  a.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(ret2, 1)});
  a.Bind(ret2);
  a.Emit(Op::RETURNNUM, {Imm(0)});
  a.Bind(p.result);
  a.Raw(Imm(0));
  a.Bind(p.counter);
  a.Raw(Imm(5));
  a.Bind(p.pointer);
  a.Raw(Imm(0));
  a.Bind(p.seen);
  a.Raw(Imm(0));
  a.Bind(p.passes);
  a.Raw(Imm(0));
  return p;
}

struct Outcome {
  std::vector<int> results;
  std::vector<FaultKind> faults;
  std::vector<std::vector<Word>> words;  // every word but the opcodes, and SP, RET, IP, after each run
  std::vector<Word> calls;
  bool operator==(const Outcome&) const = default;
};

// Runs the program to its end on one engine. `watch`: the word the native
// reads; `patch`: the word it sets to `value`; `toRet`: a word that gets the
// address of the context's RET.
Outcome RunOn(const Assembler& a, Engine engine, uint32_t watch, uint32_t patch = 0, uint32_t value = 0,
              uint32_t toRet = 0) {
  Machine m;
  EXPECT_EQ(m.Load(a, engine), 0);
  if (toRet != 0) StoreWord(m.image + toRet, static_cast<Word>(m.ctx.RetAddress()));
  gCall = {m.image + watch, patch == 0 ? 0 : m.image + patch, value, {}};
  std::vector<bool> opcode(a.Size() / 4, false);
  for (uint32_t start : a.InstructionOffsets()) opcode[start / 4] = true;
  Outcome out;
  for (int run = 0; run < 200; ++run) {
    const int r = m.ctx.Run();
    out.results.push_back(r);
    out.faults.push_back(m.ctx.LastFault().kind);
    std::vector<Word> words;
    for (uint32_t w = 0; w < opcode.size(); ++w) words.push_back(opcode[w] ? 0 : m.WordAt(4 * w));
    words.push_back(static_cast<Word>(m.ctx.SP()));
    words.push_back(m.ctx.RET());
    words.push_back(static_cast<Word>(m.ctx.IP() - m.image));
    for (Addr s = m.ctx.StackBottom(); s < m.ctx.SP(); s += 4) words.push_back(LoadWord(s));
    out.words.push_back(std::move(words));
    if (r != 1) break;
  }
  out.calls = gCall.log;
  return out;
}

TEST(VmCallPath, RecursionLeavesMemoryAsTheInterpreterDoes) {
  if (!TranslatorAvailable()) GTEST_SKIP() << "no translator on this host";
  const struct {
    Base base;
    const char* what;
    size_t runs;
    Word result;  // 0: not checked
  } cases[] = {
      {Base::Nothing, "plain fib", 1, 55},
      {Base::Halt, "a halt in every base case", 90, 55},
      {Base::DivideByZeroAtTheFifth, "a fault deep inside", 1, 0},
      {Base::Native, "a native reads the words and patches one", 1, 89 * 100},
      {Base::PointerStore, "a store through a pointer into an operand word", 1, 89 * 77},
      {Base::PointerLoad, "a load through a pointer from an operand word", 1, 55},
      {Base::MisalignedLoad, "a fixed load across an operand word", 1, 55},
      {Base::PushedWord, "an operand word pushed", 1, 55},
      {Base::MisalignedStore, "a fixed store across an operand word", 1, 55},
      {Base::RetThroughPointer, "RET read through a pointer", 1, 55},
      {Base::LoopPointerLoad, "a loop in the recursion reading an operand word through a pointer", 1, 55},
  };
  for (const auto& c : cases) {
    const Fib p = Program(10, c.base);
    const uint32_t watch = Machine::LabelOffset(p.a, p.cmp) + 4;
    const uint32_t patch = c.base == Base::Native ? Machine::LabelOffset(p.a, p.ret1) + 4 : 0;
    const uint32_t toRet = c.base == Base::RetThroughPointer ? Machine::LabelOffset(p.a, p.pointer) : 0;
    const Outcome interpreted = RunOn(p.a, Engine::Interpreter, watch, patch, 100, toRet);
    const Outcome translated = RunOn(p.a, Engine::Translator, watch, patch, 100, toRet);
    EXPECT_EQ(interpreted.results.size(), c.runs) << c.what;
    if (c.result != 0) {
      EXPECT_EQ(interpreted.words.back()[Machine::LabelOffset(p.a, p.result) / 4], c.result) << c.what;
    }
    EXPECT_EQ(interpreted.results, translated.results) << c.what;
    EXPECT_EQ(interpreted.faults, translated.faults) << c.what;
    EXPECT_EQ(interpreted.calls, translated.calls) << c.what;
    ASSERT_EQ(interpreted.words.size(), translated.words.size()) << c.what;
    for (size_t run = 0; run < interpreted.words.size(); ++run) {
      EXPECT_EQ(interpreted.words[run], translated.words[run]) << c.what << ", run " << run;
    }
  }
}

// countdown(n) from main: n < 1 runs `bottom` and returns, else
// countdown(n - 1). `firstSubsp`: main begins with a SUBSP by it (0: none);
// `recursive`: false leaves the inner call out.
struct Countdown {
  Assembler a;
  Label f = a.NewLabel(), cmp = a.NewLabel(), branch = a.NewLabel(), sub = a.NewLabel();
};
template <typename Bottom>
Countdown MakeCountdown(uint32_t n, uint32_t firstSubsp, bool recursive, Bottom bottom) {
  Countdown c;
  Assembler& a = c.a;
  Label rec = a.NewLabel();
  if (firstSubsp != 0) a.Emit(Op::SUBSP, {Imm(firstSubsp)});
  a.Emit(Op::PUSH, {Imm(n)});
  a.Emit(Op::CALL, {Ref(c.f)});
  a.Emit(Op::SUBSP, {Imm(4)});
  a.Emit(Op::RETURN);
  a.Bind(c.f);
  a.Emit(Op::MOVSM, {Imm(8), OperandOf(c.cmp, 1)});
  a.Bind(c.cmp);
  a.Emit(Op::CMPBE, {Imm(0), Imm(1), OperandOf(c.branch, 1)});
  a.Bind(c.branch);
  a.Emit(Op::IF, {Imm(0), Ref(rec)});
  bottom(c);
  a.Emit(Op::RETURN);
  a.Bind(rec);
  CallWithArgumentMinus(a, c.f, 8, 1, c.sub, recursive);
  a.Emit(Op::RETURN);
  return c;
}

// A countdown small enough that every word it patches, the compare's 0/1
// for its IF too, lives in a register: at the bottom it halts, or faults in
// a load that must leave the word it was to fill as it was, or sets the
// IF's word itself and halts.
TEST(VmCallPath, TheBottomOfASmallRecursionSeesEveryWord) {
  if (!TranslatorAvailable()) GTEST_SKIP() << "no translator on this host";
  enum class Bottom { Halt, Fault, SetsTheIfsWord };
  for (Bottom bottom : {Bottom::Halt, Bottom::Fault, Bottom::SetsTheIfsWord}) {
    const bool halt = bottom != Bottom::Fault;
    const Countdown c = MakeCountdown(6, 0, true, [&](Countdown& c) {
      if (bottom == Bottom::Fault) {
        c.a.Emit(Op::MOVSM, {Imm(0x40000000), OperandOf(c.sub, 1)});  // far below the stack
        return;
      }
      if (bottom == Bottom::SetsTheIfsWord) c.a.Emit(Op::MOV, {Imm(5), OperandOf(c.branch, 1)});
      c.a.Emit(Op::HALT);
    });
    const uint32_t watch = Machine::LabelOffset(c.a, c.branch) + 4;
    const Outcome interpreted = RunOn(c.a, Engine::Interpreter, watch);
    const Outcome translated = RunOn(c.a, Engine::Translator, watch);
    EXPECT_EQ(interpreted.results.size(), halt ? 2u : 1u);
    EXPECT_EQ(interpreted.faults.back(), halt ? FaultKind::None : FaultKind::BadAccess);
    EXPECT_EQ(interpreted.words.front()[watch / 4], bottom == Bottom::SetsTheIfsWord ? 5 : 1);
    EXPECT_EQ(interpreted, translated) << static_cast<int>(bottom);
  }
}

VMContext* gContext = nullptr;
int32_t PastTheTop(int32_t*) {
  gContext->SetSP(gContext->StackTop() + 8);
  return 0;
}

// A SUBSP by a constant in such an image checks only the bottom of the stack:
// SP past the top, set by the host or by a native, or so low that the SUBSP
// wraps, or a stack whose top is not at a page, or a SUBSP by so much that it
// wraps upwards, must still fault where the interpreter does; and in an image
// without recursion too.
TEST(VmCallPath, SpPastTheTopFaultsAtTheNextSubsp) {
  if (!TranslatorAvailable()) GTEST_SKIP() << "no translator on this host";
  enum class From { Host, Native, ShortStack, Wrap, NoRecursion, Huge };
  for (From from : {From::Host, From::Native, From::ShortStack, From::Wrap, From::NoRecursion, From::Huge}) {
    const uint32_t firstSubsp = from == From::Huge                                                  ? 0xFFFFFFFCu
                                : from == From::Host || from == From::Wrap || from == From::NoRecursion ? 4
                                                                                                   : 0;
    const Countdown c = MakeCountdown(from == From::ShortStack ? 505 : 3, firstSubsp, from != From::NoRecursion,
                                      [&](Countdown& c) {
                                        if (from != From::Native) return;
                                        Label call = c.a.NewLabel();
                                        c.a.Emit(Op::LEAS, {Imm(0), OperandOf(call, 2)});
                                        c.a.Bind(call);
                                        c.a.Emit(Op::CALLUF, {Imm(NativeFunctions::Instance().Register(PastTheTop)),
                                                              Imm(0), OperandOf(c.cmp, 2)});
                                        c.a.Emit(Op::SUBSP, {Imm(4)});
                                      });
    const Assembler& a = c.a;
    std::vector<std::tuple<int, FaultKind, Addr, Addr, uint32_t>> outcomes;
    Word faultingOp = 0;
    for (Engine engine : {Engine::Interpreter, Engine::Translator}) {
      Machine m(from == From::ShortStack ? 1000 : 4096);  // 1000 words end inside a page
      gContext = &m.ctx;
      ASSERT_EQ(m.Load(a, engine), 0);
      if (from == From::Host || from == From::NoRecursion) m.ctx.SetSP(m.ctx.StackTop() + 8);  // the first SUBSP leaves it past the top
      if (from == From::Wrap) m.ctx.SetSP(2);
      if (from == From::Huge) m.ctx.SetSP(m.ctx.StackTop());
      const int r = m.ctx.Run();
      if (engine == Engine::Interpreter) faultingOp = LoadWord(m.ctx.LastFault().instruction);
      outcomes.emplace_back(r, m.ctx.LastFault().kind, m.ctx.LastFault().instruction - m.image, m.ctx.SP(),
                            m.ctx.LastFault().value);
    }
    EXPECT_EQ(std::get<1>(outcomes[0]), FaultKind::StackOverflow) << static_cast<int>(from);
    EXPECT_EQ(faultingOp, Code(Op::SUBSP)) << static_cast<int>(from);
    EXPECT_EQ(outcomes[0], outcomes[1]) << static_cast<int>(from);
  }
}

// A recursion without end that copies its count into an operand word: a stop
// from another thread, taken in the signal handler, finds that word written
// out, as of the call it stops at.
TEST(VmCallPath, AStopInAnEndlessRecursionWritesItsWordsOut) {
  if (!TranslatorAvailable()) GTEST_SKIP() << "no translator on this host";
  for (Engine engine : {Engine::Interpreter, Engine::Translator}) {
    Assembler a;
    Label f = a.NewLabel(), copy = a.NewLabel(), counter = a.NewLabel(), sink = a.NewLabel(), call = a.NewLabel();
    a.Bind(f);
    a.Emit(Op::INC, {Ref(counter)});
    a.Emit(Op::MOVM, {Ref(counter), OperandOf(copy, 1)});
    a.Bind(copy);
    a.Emit(Op::MOV, {Imm(0), Ref(sink)});
    a.Emit(Op::SUBSP, {Imm(4)});  // each call drops its return address again
    a.Bind(call);
    a.Emit(Op::CALL, {Ref(f)});
    a.Emit(Op::RETURN);
    a.Bind(counter);
    a.Raw(Imm(0));
    a.Bind(sink);
    a.Raw(Imm(0));
    Machine m;
    ASSERT_EQ(m.Load(a, engine), 0);
    const Addr count = m.image + Machine::LabelOffset(a, counter);
    ASSERT_EQ(RunUntilStopped(m, count), VMContext::kFault);
    EXPECT_EQ(m.ctx.LastFault().kind, FaultKind::Stopped);
    EXPECT_EQ(m.ctx.LastFault().instruction, m.image + Machine::LabelOffset(a, call));
    EXPECT_GE(LoadWord(count), 100000);
    EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, copy) + 4), LoadWord(count)) << EngineName(engine);
    EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, sink)), LoadWord(count)) << EngineName(engine);
  }
}

}  // namespace
}  // namespace tv::test
