// Faults stop the run in order, in both engines, with the same report.
#include <gtest/gtest.h>

#include <climits>
#include <algorithm>
#include <functional>

#include "language/native_functions.h"
#include "tests/support/machine.h"

namespace tv::test {
namespace {

// Checks that a script that goes wrong, or is asked to stop, ends its run with kFault and a report
// of the fault's kind and instruction, while a crash in native code still kills the process. Two
// tables feed the larger tests: each entry's builder emits a small program and hands back labels,
// which become addresses only once a Machine has loaded the program. TEST_P bodies run once per
// engine through this fixture; plain TESTs choose engines themselves. Programs start with one word
// on the stack, the return address 0, and the RETURN that pops it ends the run with 0. The stop
// request is static, so a test that sets it must clear it.
class VmFaultTest : public ::testing::TestWithParam<Engine> {
 protected:
  // A skip in SetUp keeps the test's body from running, so a host without a translator reports
  // these as skipped, not failed.
  void SetUp() override {
    if (GetParam() == Engine::Translator && !TranslatorAvailable()) GTEST_SKIP() << "no translator on this host";
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, VmFaultTest, ::testing::Values(Engine::Interpreter, Engine::Translator),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

struct FaultCase {
  const char* name;
  // Emits the program; returns the label of the instruction that must fault.
  std::function<Label(Assembler&)> build;
  FaultKind kind;
  // Takes the image address because some expected values are addresses inside the image, known
  // only after Load.
  std::function<uint32_t(Addr image)> value;  // expected value, or null to skip
  // In words, not bytes: the overflow cases pass 64, a stack of 256 bytes.
  uint32_t stackWords = 16384;
};

// Built afresh on each call, since some entries hold stub addresses that exist only at run time.
std::vector<FaultCase> Cases() {
  auto none = std::function<uint32_t(Addr)>();
  auto fixed = [](uint32_t v) { return std::function<uint32_t(Addr)>([v](Addr) { return v; }); };
  auto binary = [](Op op, int32_t x, int32_t y) {
    // Captures by copy: the builder runs after Cases has returned, when op, x and y are gone.
    return [=](Assembler& a) {
      Label out = a.NewLabel();
      // Runs before the faulting instruction, so the reported address must differ from the image's
      // start.
      a.Emit(Op::MOV, {Imm(1), Ref(out)});
      Label at = a.Emit(op, {Imm(x), Imm(y), Ref(out)});
      a.Emit(Op::RETURN);
      a.Bind(out);
      a.Raw(Imm(0));
      return at;
    };
  };
  // The unary plus turns the lambda into a plain function pointer. Registering and then retiring
  // gives an address that was once a valid stub, unlike the plain number or the address inside a
  // stub used by other cases.
  Addr retired = NativeFunctions::Instance().Register(+[](int32_t*) -> int32_t { return 5; });
  NativeFunctions::Instance().Retire(retired);
  Addr stubs = NativeFunctions::Instance().Base();
  // Start of the last stub in the table. The case that calls it needs that slot to stay
  // unregistered in this process.
  Addr lastSlot = stubs + (NativeFunctions::kCapacity - 1) * NativeFunctions::kStubSize;
  auto callNative = [](uint32_t id) {
    return [=](Assembler& a) {
      Label out = a.NewLabel();
      a.Emit(Op::PUSH, {Imm(1)});
      Label at = a.Emit(Op::CALLUF, {Imm(id), Imm(0), Ref(out)});
      a.Emit(Op::RETURN);
      a.Bind(out);
      a.Raw(Imm(0));
      return at;
    };
  };
  // The target callback gets a label bound to the jump itself. PUSH and SUBSP take 8 bytes each,
  // so self is at offset 16: self - 4 is SUBSP's operand at 12, self + 2 is the misaligned 18, and
  // self + 4 is the jump's own operand at 20.
  auto jumpTo = [](Op op, std::function<Operand(Label)> target) {
    return [=](Assembler& a) {
      Label self = a.NewLabel();
      a.Emit(Op::PUSH, {Imm(0)});  // something to jump into the middle of
      a.Emit(Op::SUBSP, {Imm(4)});
      a.Bind(self);
      // IF takes its condition first and jumps when it is 0, so the constant 0 makes sure the bad
      // target is used.
      Label at = op == Op::IF ? a.Emit(op, {Imm(0), target(self)}) : a.Emit(op, {target(self)});
      a.Emit(Op::RETURN);
      return at;
    };
  };
  return {
      {"DivByZero", binary(Op::DIV, 7, 0), FaultKind::DivideByZero, none},
      {"ModByZero", binary(Op::MOD, 7, 0), FaultKind::DivideByZero, none},
      {"Mod2ByZero", binary(Op::MOD2, -7, 0), FaultKind::DivideByZero, none},
      {"DivOverflow", binary(Op::DIV, INT_MIN, -1), FaultKind::DivideOverflow, none},
      {"ModOverflow", binary(Op::MOD, INT_MIN, -1), FaultKind::DivideOverflow, none},
      {"Mod2Overflow", binary(Op::MOD2, INT_MIN, -1), FaultKind::DivideOverflow, none},
      {"PatchedDivisorZero",
       [](Assembler& a) {
         Label div = a.NewLabel(), g = a.NewLabel();
         // Operands count from 1 after the opcode word, so this overwrites the 3 at byte 8 of the
         // DIV with g's 0. The divisor must be read when the DIV runs; one remembered from loading
         // would give 5 / 3 and no fault.
         a.Emit(Op::MOVM, {Ref(g), OperandOf(div, 2)});
         a.Bind(div);
         a.Emit(Op::DIV, {Imm(5), Imm(3), Ref(g)});
         a.Emit(Op::RETURN);
         a.Bind(g);
         a.Raw(Imm(0));
         return div;
       },
       FaultKind::DivideByZero, none},
      {"AltIndexPastEnd",
       [](Assembler& a) {
         Label t = a.NewLabel();
         // Three targets allow the indexes 0 to 2, so 3 is the first one past the end. The
         // report's value is the index itself.
         Label at = a.EmitAlt(Imm(3), {Ref(t), Ref(t), Ref(t)});
         a.Bind(t);
         a.Emit(Op::RETURN);
         return at;
       },
       FaultKind::BadAltIndex, fixed(3)},
      {"AltNegativeIndex",
       [](Assembler& a) {
         Label t = a.NewLabel();
         // The index is reported as an unsigned word, hence 0xFFFFFFFF for -1.
         Label at = a.EmitAlt(Imm(-1), {Ref(t)});
         a.Bind(t);
         a.Emit(Op::RETURN);
         return at;
       },
       FaultKind::BadAltIndex, fixed(0xFFFFFFFFu)},
      {"AltWithoutTargets",
       [](Assembler& a) {
         Label at = a.EmitAlt(Imm(0), {});
         a.Emit(Op::RETURN);
         return at;
       },
       FaultKind::BadAltIndex, fixed(0)},
      {"AltEmptyTargetWord",
       [](Assembler& a) {
         Label t = a.NewLabel();
         // Index 1 is within the two targets, so the index check passes and the fault comes from
         // the target word 0. That is why the kind is BadJumpTarget and not BadAltIndex.
         Label at = a.EmitAlt(Imm(1), {Ref(t), Imm(0)});
         a.Bind(t);
         a.Emit(Op::RETURN);
         return at;
       },
       FaultKind::BadJumpTarget, fixed(0)},
      {"JumpIntoAnOperand", jumpTo(Op::JMP, [](Label self) { return Ref(self, -4); }), FaultKind::BadJumpTarget,
       [](Addr image) { return image + 12; }},
      {"JumpMisaligned", jumpTo(Op::JMP, [](Label self) { return Ref(self, 2); }), FaultKind::BadJumpTarget,
       [](Addr image) { return image + 18; }},
      {"JumpOutsideTheImage", jumpTo(Op::JMP, [](Label) { return Imm(0x100u); }), FaultKind::BadJumpTarget,
       fixed(0x100)},
      {"CallIntoAnOperand", jumpTo(Op::CALL, [](Label self) { return Ref(self, 4); }), FaultKind::BadJumpTarget,
       [](Addr image) { return image + 20; }},
      {"IfToNowhere", jumpTo(Op::IF, [](Label) { return Imm(0u); }), FaultKind::BadJumpTarget, fixed(0)},
      {"ReturnToACorruptAddress",
       [](Assembler& a) {
         // RETURN pops the top word as its address, so it takes this number instead of the 0 below
         // it.
         a.Emit(Op::PUSH, {Imm(0x12345678u)});
         return a.Emit(Op::RETURN);
       },
       FaultKind::BadJumpTarget, fixed(0x12345678u)},
      {"CallOfAPlainNumber", callNative(12345), FaultKind::BadNativeFunction, fixed(12345)},
      {"CallIntoAStub", callNative(stubs + 4), FaultKind::BadNativeFunction, fixed(stubs + 4)},
      {"CallOfARetiredFunction", callNative(retired), FaultKind::BadNativeFunction, fixed(retired)},
      {"CallOfAnUnusedStub", callNative(lastSlot), FaultKind::BadNativeFunction, fixed(lastSlot)},
      {"LoadFromNowhere",
       [](Assembler& a) {
         Label out = a.NewLabel();
         Label at = a.Emit(Op::MOVM, {Imm(0x10u), Ref(out)});
         a.Emit(Op::RETURN);
         a.Bind(out);
         a.Raw(Imm(0));
         return at;
       },
       FaultKind::BadAccess, fixed(0x10)},
      {"StoreAboveTheArena",
       [](Assembler& a) {
         Label at = a.Emit(Op::MOV, {Imm(1), Imm(0xFFFFFFF0u)});
         a.Emit(Op::RETURN);
         return at;
       },
       FaultKind::BadAccess, fixed(0xFFFFFFF0u)},
      {"StoreIntoCode",
       [](Assembler& a) {
         // Stub memory belongs to the host, so a script's store there is refused even though the
         // address is a real one.
         Label at = a.Emit(Op::MOV, {Imm(1), Imm(NativeFunctions::Instance().Base())});
         a.Emit(Op::RETURN);
         return at;
       },
       FaultKind::BadAccess, fixed(NativeFunctions::Instance().Base())},
      {"StoreThroughAWildPointer",
       [](Assembler& a) {
         // MOVMM stores through the word at p: p itself is readable, and the access that faults is
         // the one to the address it holds.
         Label p = a.NewLabel();
         Label at = a.Emit(Op::MOVMM, {Imm(5), Ref(p)});
         a.Emit(Op::RETURN);
         a.Bind(p);
         a.Raw(Imm(0x7FFFFFF0u));
         return at;
       },
       FaultKind::BadAccess, none},
      {"EndlessRecursion",
       [](Assembler& a) {
         // Each CALL leaves a 4-byte return address that is never popped, so the small stack fills
         // after some sixty calls.
         Label self = a.Here();
         a.Emit(Op::CALL, {Ref(self)});
         return self;
       },
       FaultKind::StackOverflow, none, 64},
      {"FrameTooLarge",
       [](Assembler& a) {
         // ADDSP counts bytes: 4096 are 1024 words against a stack of 64, so a single step
         // overflows it.
         Label at = a.Emit(Op::ADDSP, {Imm(4096u)});
         a.Emit(Op::RETURN);
         return at;
       },
       FaultKind::StackOverflow, none, 64},
      {"SubspBelowTheBottom",
       [](Assembler& a) {
         // Only the 4 bytes of the return address are on the stack, so taking 8 would put SP below
         // the bottom.
         Label at = a.Emit(Op::SUBSP, {Imm(8)});
         a.Emit(Op::RETURN);
         return at;
       },
       FaultKind::StackUnderflow, none},
      {"ReturnBelowTheBottom",
       [](Assembler& a) {
         // Drops the return address, which is still allowed as SP lands exactly on the bottom. The
         // RETURN then has no word to pop, and it is the one that faults.
         a.Emit(Op::SUBSP, {Imm(4)});
         return a.Emit(Op::RETURN);
       },
       FaultKind::StackUnderflow, none},
      {"RunningOffTheEnd",
       [](Assembler& a) {
         Label g = a.NewLabel();
         a.Emit(Op::INC, {Ref(g)});
         // The address just past the INC, offset 8, where the data word g also lies. The fault
         // names this place, not the last instruction that ran.
         Label end = a.Here();
         a.Bind(g);
         a.Raw(Imm(0));
         return end;
       },
       FaultKind::OutOfCode, none},
  };
}

TEST_P(VmFaultTest, EachFaultStopsTheRunInOrder) {
  for (const FaultCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Assembler a;
    Label at = c.build(a);
    Machine m(c.stackWords);
    // Failing here leaves the whole test, so later cases do not run; the trace name tells which
    // case it was.
    ASSERT_EQ(m.Load(a, GetParam()), 0);
    ASSERT_EQ(m.ctx.Run(), VMContext::kFault);
    const VMFault& f = m.ctx.LastFault();
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.instruction, m.image + Machine::LabelOffset(a, at));
    EXPECT_EQ(m.ctx.IP(), f.instruction);
    // Tests whether a function is held, not what it returns, so fixed(0) is still compared.
    if (c.value) {
      EXPECT_EQ(f.value, c.value(m.image));
    }
    EXPECT_NE(DescribeFault(f).find("命令アドレス"), std::string::npos);
  }
}

// Pass 1 has the local at SP - 4 equal to 0. Since 0 < 3 the IF falls through to the body, which
// increments the other locals and jumps to the step. The step makes the local 1, and the next load
// faults before the test is reached again.
TEST_P(VmFaultTest, AFaultOnTheWayBackToALoopsTestIsItsInstructions) {
  // The step runs first by the jump at the body's end; its read of a slot
  // just below the stack, one too many to live in a register, faults there.
  Assembler a;
  Label test = a.NewLabel(), cmp = a.NewLabel(), branch = a.NewLabel(), step = a.NewLabel(), body = a.NewLabel();
  Label out = a.NewLabel(), g = a.NewLabel();
  a.Emit(Op::ADDSP, {Imm(28)});
  for (uint32_t d = 4; d <= 24; d += 4) a.Emit(Op::MOVS, {Imm(0), Imm(d)});
  a.Bind(test);
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(cmp, 1)});
  a.Bind(cmp);
  a.Emit(Op::CMPBE, {Imm(0), Imm(3), OperandOf(branch, 1)});
  a.Bind(branch);
  a.Emit(Op::IF, {Imm(0), Ref(out)});
  a.Emit(Op::JMP, {Ref(body)});
  a.Bind(step);
  a.Emit(Op::INCS, {Imm(4)});
  // SP is bottom + 4 for the return address + 28 for the frame, so SP - 36 is one word below the
  // bottom.
  Label far = a.Emit(Op::MOVSM, {Imm(36), OperandOf(cmp, 2)});  // SP - 36 = bottom - 4
  a.Emit(Op::JMP, {Ref(test)});
  a.Bind(body);
  for (uint32_t d = 8; d <= 24; d += 4) a.Emit(Op::INCS, {Imm(d)});
  a.Emit(Op::JMP, {Ref(step)});
  a.Bind(out);
  a.Emit(Op::SUBSP, {Imm(28)});
  a.Emit(Op::RETURN);
  a.Bind(g);
  a.Raw(Imm(0));
  Machine m;
  ASSERT_EQ(m.Load(a, GetParam()), 0);
  ASSERT_EQ(m.ctx.Run(), VMContext::kFault);
  EXPECT_EQ(m.ctx.LastFault().kind, FaultKind::StackUnderflow);
  EXPECT_EQ(m.ctx.LastFault().instruction, m.image + Machine::LabelOffset(a, far));
  // SP still includes the frame at the fault, so the local is read from stack memory, where its
  // new value must have arrived even if it was held in a register.
  EXPECT_EQ(LoadWord(m.ctx.SP() - 4), 1) << "the step's increment is written out";
}

// The good program runs on a second Machine while the faulted one is still alive, so state left by
// the fault must not disturb another run.
TEST_P(VmFaultTest, TheContextRunsAgainAfterAFault) {
  Machine m;
  Assembler bad;
  bad.Emit(Op::MOV, {Imm(1), Imm(0x20u)});
  ASSERT_EQ(m.Load(bad, GetParam()), 0);
  ASSERT_EQ(m.ctx.Run(), VMContext::kFault);

  Assembler good;
  Label g = good.NewLabel();
  good.Emit(Op::MOV, {Imm(9), Ref(g)});
  good.Emit(Op::RETURN);
  good.Bind(g);
  good.Raw(Imm(0));
  Machine m2;
  ASSERT_EQ(m2.Load(good, GetParam()), 0);
  EXPECT_EQ(m2.ctx.Run(), 0);
  EXPECT_EQ(m2.WordAt(Machine::LabelOffset(good, g)), 9);
}

TEST_P(VmFaultTest, AnIpInNoImageIsReported) {
  Machine m;
  Assembler a;
  a.Emit(Op::RETURN);
  ASSERT_EQ(m.Load(a, GetParam()), 0);
  // A program is loaded first, so only the IP is wrong when Run starts.
  m.ctx.SetIP(0x1000);
  EXPECT_EQ(m.ctx.Run(), VMContext::kFault);
  EXPECT_EQ(m.ctx.LastFault().kind, FaultKind::NoImage);
}

// Programs that never end by themselves; a request from another thread stops
// them at a jump or call with SP as that instruction found it.
struct Spinner {
  const char* name;
  // Emits the program; `loop` receives the instructions the stop may name,
  // `counter` a word that grows while it runs.
  std::function<void(Assembler&, std::vector<Label>& loop, Label& counter)> build;
  // Differences are unsigned, so 4 bytes below the start is written as -4 cast to uint32_t.
  std::vector<uint32_t> spDeltas;  // SP at the stop minus SP at the start of the run, as may be
  bool localCounts = false;  // the local below SP counts the iterations too
};

// counter++ while counter != 0: the IF jumps back, or (`leaves`) jumps out
// and the jump after it goes back.
void Spin(Assembler& a, std::vector<Label>& loop, Label& counter, bool leaves) {
  // With leaves false, both the IF's target and the JMP after it lead to top, so the RETURN is out
  // of reach. With leaves true, the IF leaves only when the counter reads 0, which from its start
  // at 1 takes a full wrap of 32 bits.
  counter = a.NewLabel();
  Label top = a.NewLabel(), cmp = a.NewLabel(), branch = a.NewLabel(), out = a.NewLabel();
  a.Bind(top);
  loop.push_back(a.Emit(Op::INC, {Ref(counter)}));
  loop.push_back(a.Emit(Op::MOVM, {Ref(counter), OperandOf(cmp, 1)}));
  a.Bind(cmp);
  loop.push_back(a.Emit(Op::CMPNE, {Imm(0), Imm(0), OperandOf(branch, 1)}));
  a.Bind(branch);
  loop.push_back(a.Emit(Op::IF, {Imm(0), Ref(leaves ? out : top)}));
  loop.push_back(a.Emit(Op::JMP, {Ref(top)}));
  a.Bind(out);
  a.Emit(Op::RETURN);
  a.Bind(counter);
  a.Raw(Imm(1));
}

std::vector<Spinner> Spinners() {
  return {
      {"SpinningLoop", [](Assembler& a, std::vector<Label>& loop, Label& counter) { Spin(a, loop, counter, false); },
       {0}},
      {"WhileWithAnEmptyBody",  // the IF leaves forward, the jump after it goes back
       [](Assembler& a, std::vector<Label>& loop, Label& counter) { Spin(a, loop, counter, true); },
       {0}},
      {"EndlessRecursion",  // each call drops its return address again
       [](Assembler& a, std::vector<Label>& loop, Label& counter) {
         counter = a.NewLabel();
         Label f = a.NewLabel();
         a.Bind(f);
         loop.push_back(a.Emit(Op::INC, {Ref(counter)}));
         // The first pass drops the starting return address and later ones drop what CALL pushed.
         // The stack therefore never grows, and the CALL finds SP 4 below the start.
         loop.push_back(a.Emit(Op::SUBSP, {Imm(4)}));
         loop.push_back(a.Emit(Op::CALL, {Ref(f)}));
         a.Emit(Op::RETURN);
         a.Bind(counter);
         a.Raw(Imm(1));
       },
       {static_cast<uint32_t>(-4)}},
      {"ReturnsToTheTop",  // no jump at all: every return goes back to the start
       [](Assembler& a, std::vector<Label>& loop, Label& counter) {
         counter = a.NewLabel();
         Label top = a.NewLabel();
         a.Bind(top);
         loop.push_back(a.Emit(Op::INC, {Ref(counter)}));
         // The RETURN pops this word at once, so SP is 4 above the start only when the RETURN is
         // about to run.
         loop.push_back(a.Emit(Op::PUSH, {Ref(top)}));
         loop.push_back(a.Emit(Op::RETURN));
         a.Bind(counter);
         a.Raw(Imm(1));
       },
       {4}},
      {"CallsThatReturnToTheTop",  // each callee replaces its return address
       [](Assembler& a, std::vector<Label>& loop, Label& counter) {
         counter = a.NewLabel();
         Label top = a.NewLabel(), f = a.NewLabel();
         a.Bind(top);
         loop.push_back(a.Emit(Op::INC, {Ref(counter)}));
         loop.push_back(a.Emit(Op::CALL, {Ref(f)}));
         a.Emit(Op::RETURN);
         a.Bind(f);
         // Removes the address CALL pushed so that top can take its place. The stack keeps its
         // depth: SP is at the start's level at the CALL and 4 above it at the RETURN.
         loop.push_back(a.Emit(Op::SUBSP, {Imm(4)}));
         loop.push_back(a.Emit(Op::PUSH, {Ref(top)}));
         loop.push_back(a.Emit(Op::RETURN));
         a.Bind(counter);
         a.Raw(Imm(1));
       },
       {0, 4}},  // at the call or at the return
      {"ForLoopOverALocal",  // for (k = 0; k != -1; k++) counter++; as the compiler lays it out
       [](Assembler& a, std::vector<Label>& loop, Label& counter) {
         counter = a.NewLabel();
         Label test = a.NewLabel(), cmp = a.NewLabel(), branch = a.NewLabel(), inc = a.NewLabel(), body = a.NewLabel(),
               out = a.NewLabel();
         a.Emit(Op::ADDSP, {Imm(4)});
         a.Emit(Op::MOVS, {Imm(0), Imm(4)});
         a.Bind(test);
         loop.push_back(a.Emit(Op::MOVSM, {Imm(4), OperandOf(cmp, 1)}));
         a.Bind(cmp);
         // k would have to count through the whole 32-bit range to reach -1, so the loop does not
         // end in the time the test takes.
         loop.push_back(a.Emit(Op::CMPNE, {Imm(0), Imm(-1), OperandOf(branch, 1)}));
         a.Bind(branch);
         loop.push_back(a.Emit(Op::IF, {Imm(0), Ref(out)}));
         loop.push_back(a.Emit(Op::JMP, {Ref(body)}));
         a.Bind(inc);
         loop.push_back(a.Emit(Op::INCS, {Imm(4)}));
         loop.push_back(a.Emit(Op::JMP, {Ref(test)}));
         a.Bind(body);
         loop.push_back(a.Emit(Op::INC, {Ref(counter)}));
         loop.push_back(a.Emit(Op::JMP, {Ref(inc)}));
         a.Bind(out);
         a.Emit(Op::SUBSP, {Imm(4)});
         a.Emit(Op::RETURN);
         a.Bind(counter);
         a.Raw(Imm(1));
       },
       {4}, true},
      {"LoopOnPlainCode",  // a store into its own instructions first
       [](Assembler& a, std::vector<Label>& loop, Label& counter) {
         counter = a.NewLabel();
         Label top = a.NewLabel(), target = a.NewLabel(), dummy = a.NewLabel();
         // target holds the address of the first operand of the MOV at dummy, so the 7 replaces
         // its 0 and the counter starts at 7.
         a.Emit(Op::MOVMM, {Imm(7), Ref(target)});
         a.Bind(dummy);
         a.Emit(Op::MOV, {Imm(0), Ref(counter)});
         a.Bind(top);
         loop.push_back(a.Emit(Op::INC, {Ref(counter)}));
         loop.push_back(a.Emit(Op::JMP, {Ref(top)}));
         a.Emit(Op::RETURN);
         a.Bind(counter);
         a.Raw(Imm(1));
         a.Bind(target);
         a.Raw(Ref(dummy, 4));
       },
       {0}},
  };
}

TEST_P(VmFaultTest, AStopRequestFromAnotherThreadEndsAScriptThatNeverEnds) {
  for (const Spinner& c : Spinners()) {
    SCOPED_TRACE(c.name);
    Assembler a;
    std::vector<Label> loop;
    Label counter;
    c.build(a, loop, counter);
    Machine m;
    ASSERT_EQ(m.Load(a, GetParam()), 0);
    // Read before the run, as the spDeltas are relative to this SP.
    const Addr sp = m.ctx.SP();
    const int result = RunUntilStopped(m, m.image + Machine::LabelOffset(a, counter));
    ASSERT_EQ(result, VMContext::kFault);
    const VMFault& f = m.ctx.LastFault();
    EXPECT_EQ(f.kind, FaultKind::Stopped);
    EXPECT_EQ(m.ctx.IP(), f.instruction);
    bool inLoop = false;
    // The engines may notice the request at different jumps or calls, so any instruction of the
    // loop is accepted.
    for (Label l : loop) inLoop |= f.instruction == m.image + Machine::LabelOffset(a, l);
    EXPECT_TRUE(inLoop) << std::hex << f.instruction - m.image;
    EXPECT_NE(std::find(c.spDeltas.begin(), c.spDeltas.end(), m.ctx.SP() - sp), c.spDeltas.end()) << m.ctx.SP() - sp;
    EXPECT_GE(m.WordAt(Machine::LabelOffset(a, counter)), 100000);
    // In that loop the frame's one local lies at SP - 4. It starts at 0 and is stepped after the
    // counter, which starts at 1, so it trails the counter a little.
    if (c.localCounts) EXPECT_GE(LoadWord(m.ctx.SP() - 4), 99999) << "the local kept in a register is written out";
  }
}

TEST_P(VmFaultTest, ARequestMadeBeforeTheRunStopsItBeforeItsEnd) {
  // The interpreter stops at the first jump, translated code at least at
  // the first backward one.
  Assembler a;
  Label g = a.NewLabel(), back = a.NewLabel(), ahead = a.NewLabel();
  a.Emit(Op::MOV, {Imm(5), Ref(g)});
  Label first = a.Emit(Op::JMP, {Ref(ahead)});
  a.Bind(back);
  a.Emit(Op::MOV, {Imm(6), Ref(g)});
  a.Emit(Op::RETURN);
  a.Bind(ahead);
  // The only backward jump. The path is first, second, then the MOV of 6, so g still holds 5
  // whichever of the two jumps stops the run.
  Label second = a.Emit(Op::JMP, {Ref(back)});
  a.Bind(g);
  a.Raw(Imm(0));
  Machine m;
  ASSERT_EQ(m.Load(a, GetParam()), 0);
  VMContext::RequestStop();
  // EXPECT and not ASSERT, as leaving the test here would keep the request set for the tests that
  // follow.
  EXPECT_EQ(m.ctx.Run(), VMContext::kFault);
  // Must come before the second Run, which would otherwise stop again.
  VMContext::ClearStopRequest();
  EXPECT_EQ(m.ctx.LastFault().kind, FaultKind::Stopped);
  EXPECT_EQ(m.ctx.IP(), m.image + Machine::LabelOffset(a, GetParam() == Engine::Interpreter ? first : second));
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, g)), 5);
  // Cleared, the run goes on from the jump.
  EXPECT_EQ(m.ctx.Run(), 0);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, g)), 6);
}

TEST(VmFault, InterpreterRefusesAnOpcodeWrittenAtRunTime) {
  // The translator no longer reads opcode words; the interpreter does.
  Assembler a;
  Label next = a.NewLabel();
  // Overwrites the RETURN's opcode word just before it is reached, so the interpreter meets 99
  // there and reports it as the value.
  a.Emit(Op::MOV, {Imm(99), Ref(next)});
  a.Bind(next);
  a.Emit(Op::RETURN);
  Machine m;
  ASSERT_EQ(m.Load(a, Engine::Interpreter), 0);
  EXPECT_EQ(m.ctx.Run(), VMContext::kFault);
  EXPECT_EQ(m.ctx.LastFault().kind, FaultKind::InvalidOpcode);
  EXPECT_EQ(m.ctx.LastFault().value, 99u);
}

int32_t Crash(int32_t*) {
  // volatile keeps the compiler from dropping a read whose result it could otherwise reason away.
  volatile int* p = nullptr;
  return *p;
}

TEST(VmFaultDeathTest, AHostFaultInANativeFunctionIsNotHidden) {
  // This style starts the test program anew for the child instead of going on from a fork, which
  // matters in a process where other tests use threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (Engine e : {Engine::Interpreter, Engine::Translator}) {
    // A plain TEST does not go through the fixture's SetUp, so the check for a translator is
    // repeated here.
    if (e == Engine::Translator && !TranslatorAvailable()) continue;
    // If the run turned the crash into a kFault, the statement would reach its end and the check
    // would fail. The statement runs in the child, so the stub it registers takes no slot in this
    // process.
    EXPECT_DEATH(
        {
          Addr stub = NativeFunctions::Instance().Register(Crash);
          Assembler a;
          a.Emit(Op::CALLUF, {Imm(stub), Imm(0), Imm(0u)});
          a.Emit(Op::RETURN);
          Machine m;
          m.Load(a, e);
          m.ctx.Run();
        },
        "");
  }
}

}  // namespace
}  // namespace tv::test
