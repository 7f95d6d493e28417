// What each instruction does, and the edge cases of the machine, on both engines.
#include <gtest/gtest.h>

#include <climits>

#include "language/native_functions.h"
#include "tests/support/machine.h"

namespace tv::test {
namespace {

class VmTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    if (GetParam() == Engine::Translator && !TranslatorAvailable()) GTEST_SKIP() << "no translator on this host";
  }
  Engine engine() const { return GetParam(); }
  // Runs `program` to its outermost return and reads the word at `l`.
  Word RunToEnd(const Assembler& program, Label l) {
    Machine m;
    EXPECT_EQ(m.Load(program, engine()), 0);
    EXPECT_EQ(m.ctx.Run(), 0);
    return m.WordAt(Machine::LabelOffset(program, l));
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, VmTest, ::testing::Values(Engine::Interpreter, Engine::Translator),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

struct BinaryCase {
  Op op;
  int32_t x, y, expected;
};

TEST_P(VmTest, BinaryAndUnaryResults) {
  const BinaryCase cases[] = {
      {Op::ADD, 2147483647, 1, INT_MIN},  {Op::SUB, INT_MIN, 1, INT_MAX},   {Op::MUL, 65536, 65537, 65536},
      {Op::DIV, -7, 2, -3},               {Op::MOD, -7, 2, -1},             {Op::MOD2, -7, 2, 1},
      {Op::MOD2, 7, 2, 1},                {Op::MOD2, -7, -2, -3},           {Op::MOD, 7, -2, 1},
      {Op::AND, 0x0F0F, 0x00FF, 0x000F},  {Op::OR, 0x0F00, 0x00F0, 0x0FF0}, {Op::XOR, -1, 0x0F, -16},
      {Op::SHR, -8, 1, -4},               {Op::SHR, -8, 33, -4},            {Op::SHL, 1, 33, 2},
      {Op::SHL, 1, 31, INT_MIN},          {Op::CMPBE, -1, 0, 1},            {Op::CMPBE, 0, 0, 0},
      {Op::CMPLE, 0, 0, 1},               {Op::CMPAB, 0, -1, 1},            {Op::CMPME, -1, -1, 1},
      {Op::CMPEQ, 5, 5, 1},               {Op::CMPNE, 5, 5, 0},             {Op::CMPAB, INT_MIN, INT_MAX, 0},
  };
  for (const BinaryCase& c : cases) {
    Assembler a;
    Label result = a.NewLabel();
    a.Emit(c.op, {Imm(c.x), Imm(c.y), Ref(result)});
    a.Emit(Op::RETURN);
    a.Bind(result);
    a.Raw(Imm(0xDEADBEEFu));
    Machine m;
    ASSERT_EQ(m.Load(a, engine()), 0);
    EXPECT_EQ(m.ctx.Run(), 0);
    EXPECT_EQ(m.WordAt(20), c.expected) << InfoOf(c.op).mnemonic << " " << c.x << ", " << c.y;
  }
  const struct { Op op; int32_t v, expected; } unary[] = {
      {Op::NOT, 5, 0}, {Op::NOT, 0, 1}, {Op::CPL, 0, -1}, {Op::CPL, 0x0F, -16}};
  for (const auto& c : unary) {
    Assembler a;
    Label result = a.NewLabel();
    a.Emit(c.op, {Imm(c.v), Ref(result)});
    a.Emit(Op::RETURN);
    a.Bind(result);
    a.Raw(Imm(7));
    Machine m;
    ASSERT_EQ(m.Load(a, engine()), 0);
    EXPECT_EQ(m.ctx.Run(), 0);
    EXPECT_EQ(m.WordAt(16), c.expected);
  }
}

TEST_P(VmTest, PatchedOperandsCarryValues) {
  // c = a + b with globals, through patched operands.
  Assembler a;
  Label ga = a.NewLabel(), gb = a.NewLabel(), gc = a.NewLabel();
  Label add = a.NewLabel(), mov = a.NewLabel();
  a.Emit(Op::MOVM, {Ref(ga), OperandOf(add, 1)});
  a.Emit(Op::MOVM, {Ref(gb), OperandOf(add, 2)});
  a.Bind(add);
  a.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(mov, 1)});
  a.Bind(mov);
  a.Emit(Op::MOV, {Imm(0), Ref(gc)});
  a.Emit(Op::RETURN);
  a.Bind(ga);
  a.Raw(Imm(40));
  a.Bind(gb);
  a.Raw(Imm(2));
  a.Bind(gc);
  a.Raw(Imm(0));
  EXPECT_EQ(RunToEnd(a, gc), 42);
}

TEST_P(VmTest, MainWithFrameReturnsToZero) {
  Assembler a;
  Label main = a.NewLabel();
  a.Emit(Op::JMP, {Ref(main)});
  a.Bind(main);
  a.Emit(Op::ADDSP, {Imm(8)});
  a.Emit(Op::SUBSP, {Imm(8)});
  a.Emit(Op::RETURN);
  Machine m;
  ASSERT_EQ(m.Load(a, engine()), 0);
  EXPECT_EQ(m.ctx.Run(), 0);
  EXPECT_EQ(m.ctx.SP(), m.ctx.StackBottom());
  EXPECT_EQ(m.ctx.IP(), m.image + a.CodeSize());
}

TEST_P(VmTest, HaltStopsAndResumesAfterIt) {
  Assembler a;
  Label counter = a.NewLabel();
  a.Emit(Op::INC, {Ref(counter)});
  Label halt = a.Emit(Op::HALT);
  a.Emit(Op::INC, {Ref(counter)});
  a.Emit(Op::RETURN);
  a.Bind(counter);
  a.Raw(Imm(0));
  Machine m;
  ASSERT_EQ(m.Load(a, engine()), 0);
  EXPECT_EQ(m.ctx.Run(), 1);
  EXPECT_EQ(m.ctx.IP(), m.image + Machine::LabelOffset(a, halt) + 4);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, counter)), 1);
  EXPECT_EQ(m.ctx.Run(), 0);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, counter)), 2);
}

TEST_P(VmTest, ReturnNumSetsRetOnlyWhenItDoesNotStop) {
  Assembler a;
  Label f = a.NewLabel(), got = a.NewLabel();
  a.Emit(Op::CALL, {Ref(f)});
  a.Emit(Op::MOVRETNUM, {Ref(got)});
  a.Emit(Op::RETURNNUM, {Imm(99)});  // outermost: stops, RET stays 7
  a.Bind(f);
  a.Emit(Op::RETURNNUM, {Imm(7)});
  a.Bind(got);
  a.Raw(Imm(0));
  Machine m;
  ASSERT_EQ(m.Load(a, engine()), 0);
  m.ctx.SetRET(-5);
  EXPECT_EQ(m.ctx.Run(), 0);
  EXPECT_EQ(m.ctx.RET(), 7);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, got)), 7);
}

TEST_P(VmTest, IfAndAltChooseTheirTargets) {
  Assembler a;
  Label out = a.NewLabel(), t0 = a.NewLabel(), t1 = a.NewLabel(), t2 = a.NewLabel(), skip = a.NewLabel();
  a.Emit(Op::IF, {Imm(2), Ref(skip)});  // non-zero falls through
  a.Emit(Op::INC, {Ref(out)});
  a.Bind(skip);
  a.Emit(Op::IF, {Imm(0), Ref(t0)});  // zero jumps
  a.Emit(Op::HALT);
  a.Bind(t0);
  a.EmitAlt(Imm(1), {Ref(t2), Ref(t1), Ref(t2)});
  a.Bind(t1);
  a.Emit(Op::MOV, {Imm(100), Ref(out, 4)});
  a.Emit(Op::RETURN);
  a.Bind(t2);
  a.Emit(Op::MOV, {Imm(200), Ref(out, 4)});
  a.Emit(Op::RETURN);
  a.Bind(out);
  a.Raw(Imm(0));
  a.Raw(Imm(0));
  Machine m;
  ASSERT_EQ(m.Load(a, engine()), 0);
  EXPECT_EQ(m.ctx.Run(), 0);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, out)), 1);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, out) + 4), 100);
}

TEST_P(VmTest, StackOperandsAndFrames) {
  // f(a, b) with two locals: local0 = a - b; local1 = &local0; *local1 += 1; return *local1.
  Assembler a;
  Label f = a.NewLabel(), result = a.NewLabel();
  Label sub = a.NewLabel(), movs = a.NewLabel(), ptr = a.NewLabel(), ret = a.NewLabel();
  a.Emit(Op::PUSH, {Imm(50)});
  a.Emit(Op::PUSH, {Imm(8)});
  a.Emit(Op::CALL, {Ref(f)});
  a.Emit(Op::SUBSP, {Imm(8)});
  a.Emit(Op::MOVRETNUM, {Ref(result)});
  a.Emit(Op::RETURN);
  a.Bind(f);
  a.Emit(Op::ADDSP, {Imm(8)});  // frame 8: local0 at 0, local1 at 4; args at 8+0+4+8-4i
  a.Emit(Op::MOVSM, {Imm(20), OperandOf(sub, 1)});  // a: 8 + 4 + 8 - 0
  a.Emit(Op::MOVSM, {Imm(16), OperandOf(sub, 2)});  // b
  a.Bind(sub);
  a.Emit(Op::SUB, {Imm(0), Imm(0), OperandOf(movs, 1)});
  a.Bind(movs);
  a.Emit(Op::MOVS, {Imm(0), Imm(8)});              // local0 at distance 8
  a.Emit(Op::LEAS, {Imm(8), OperandOf(ptr, 1)});
  a.Bind(ptr);
  a.Emit(Op::MOVS, {Imm(0), Imm(4)});              // local1 = &local0
  a.Emit(Op::INCS, {Imm(8)});
  a.Emit(Op::INCS, {Imm(8)});
  a.Emit(Op::DECS, {Imm(8)});
  a.Emit(Op::MOVMSM, {Imm(4), OperandOf(ret, 1)});
  a.Emit(Op::SUBSP, {Imm(8)});
  a.Bind(ret);
  a.Emit(Op::RETURNNUM, {Imm(0)});
  a.Bind(result);
  a.Raw(Imm(0));
  Machine m;
  ASSERT_EQ(m.Load(a, engine()), 0);
  EXPECT_EQ(m.ctx.Run(), 0);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, result)), 43);
  EXPECT_EQ(m.ctx.SP(), m.ctx.StackBottom());
}

TEST_P(VmTest, InstructionsOutsideTheCompilersSet) {
  // PUSHM, POPM and MOVMM are never emitted by the compiler but both engines run them.
  Assembler a;
  Label g = a.NewLabel(), ptr = a.NewLabel();
  a.Emit(Op::PUSHM, {Ref(g)});
  a.Emit(Op::POPM, {Ref(g, 4)});
  a.Emit(Op::MOVMM, {Imm(77), Ref(ptr)});
  a.Emit(Op::MOVMMM, {Ref(ptr), Ref(g, 8)});
  a.Emit(Op::RETURN);
  a.Bind(g);
  a.Raw(Imm(31));
  a.Raw(Imm(0));
  a.Raw(Imm(0));
  a.Bind(ptr);
  a.Raw(Ref(g, 16));
  a.Raw(Imm(0));
  Machine m;
  ASSERT_EQ(m.Load(a, engine()), 0);
  EXPECT_EQ(m.ctx.Run(), 0);
  uint32_t at = Machine::LabelOffset(a, g);
  EXPECT_EQ(m.WordAt(at + 4), 31);
  EXPECT_EQ(m.WordAt(at + 16), 77);
  EXPECT_EQ(m.WordAt(at + 8), 77);
}

int32_t Sum3(int32_t* args) { return args[0] * 100 + args[1] * 10 + args[2]; }

TEST_P(VmTest, NativeCallsGetTheArgumentBlock) {
  Addr stub = NativeFunctions::Instance().Register(Sum3);
  Assembler a;
  Label call = a.NewLabel(), out = a.NewLabel();
  a.Emit(Op::LEAS, {Imm(0), OperandOf(call, 2)});
  a.Emit(Op::PUSH, {Imm(1)});
  a.Emit(Op::PUSH, {Imm(2)});
  a.Emit(Op::PUSH, {Imm(3)});
  a.Bind(call);
  a.Emit(Op::CALLUF, {Imm(stub), Imm(0), Ref(out)});
  a.Emit(Op::SUBSP, {Imm(12)});
  a.Emit(Op::RETURN);
  a.Bind(out);
  a.Raw(Imm(0));
  EXPECT_EQ(RunToEnd(a, out), 123);
}

TEST_P(VmTest, PreparationRejectsWhatIsNoInstruction) {
  Machine m;
  Assembler bad;
  bad.Emit(Op::HALT);
  bad.RawCode(Imm(47));
  EXPECT_EQ(m.Load(bad, engine()), 1);
  EXPECT_EQ(m.exe, nullptr);
  EXPECT_EQ(m.WordAt(0), 0) << "the image is left unchanged";
  EXPECT_EQ(m.WordAt(4), 47);

  Assembler truncated;  // an ADD whose operands run past the region
  truncated.Emit(Op::HALT);
  truncated.RawCode(Imm(Code(Op::ADD)));
  truncated.RawCode(Imm(1));
  Machine m2;
  EXPECT_EQ(m2.Load(truncated, engine()), 1);

  Assembler openAlt;  // no terminator inside the region
  openAlt.Emit(Op::XALT, {Imm(0)});
  openAlt.RawCode(Imm(0));
  Machine m3;
  EXPECT_EQ(m3.Load(openAlt, engine()), 1);
}

TEST(Translator, SecondTranslationFailsAndTargetsAreSteppedOver) {
  if (!TranslatorAvailable()) GTEST_SKIP();
  VMContext ctx(Engine::Translator);
  Assembler a;
  Label t = a.NewLabel();
  a.EmitAlt(Imm(0), {Ref(t), Ref(t), Ref(t)});
  a.Bind(t);
  a.Emit(Op::RETURN);
  Addr image = ScriptMemory::Instance().Allocate(a.Size());
  a.WriteTo(image);
  NativeTranslator translator(ctx);
  ASSERT_TRUE(translator.HasCode()) << "an empty translator holds the entry stub";
  EXPECT_EQ(translator.Size(), NativeTranslator::NativeLength(NativeTranslator::kEntryStub));
  ASSERT_EQ(translator.Build(image, a.CodeSize()), 0);
  // XALT is opcode, index, three targets and the terminator: RETURN follows at word 6.
  EXPECT_NE(translator.NativeAddressOf(image + 24), 0u);
  EXPECT_EQ(translator.NativeAddressOf(image + 8), 0u);
  EXPECT_EQ(static_cast<uint32_t>(LoadWord(image)), translator.NativeAddressOf(image));
  EXPECT_EQ(ScriptMemory::Instance().UseAt(translator.Code()), PageUse::Code);

  NativeTranslator again(ctx);
  EXPECT_EQ(again.Build(image, a.CodeSize()), 1);
  EXPECT_FALSE(again.HasCode()) << "a failed build leaves no code, not even the entry stub";
  ScriptMemory::Instance().Free(image);
}

TEST(Translator, NativeLengthsCountUnits) {
  if (!TranslatorAvailable()) GTEST_SKIP();
  // HALT: store IP (11), result (5), jump to the exit routine (5).
  EXPECT_EQ(NativeTranslator::NativeLength(Code(Op::HALT)), 21u);
  // Entry: six pushes (10), align (4), keep the height (3), load SP (7), jump (2).
  EXPECT_EQ(NativeTranslator::NativeLength(NativeTranslator::kEntryStub), 26u);
  for (uint32_t op = 0; op < kOpcodeCount; ++op) EXPECT_GT(NativeTranslator::NativeLength(op), 0u) << op;
}

}  // namespace
}  // namespace tv::test

namespace tv::test {
namespace {

// What the optimized translation takes for granted must give way when a
// script breaks it: the results are the interpreter's in every case.
TEST_P(VmTest, CodeThatChangesItselfRunsAsWritten) {
  {  // A store through a pointer rewrites an operand that nothing else writes.
    Assembler a;
    Label target = a.NewLabel(), ptr = a.NewLabel(), g = a.NewLabel();
    a.Emit(Op::MOVMM, {Imm(9), Ref(ptr)});
    a.Bind(target);
    a.Emit(Op::MOV, {Imm(7), Ref(g)});
    a.Emit(Op::RETURN);
    a.Bind(ptr);
    a.Raw(OperandOf(target, 1));
    a.Bind(g);
    a.Raw(Imm(0));
    Machine m;
    ASSERT_EQ(m.Load(a, engine()), 0);
    EXPECT_EQ(m.ctx.Run(), 0);
    EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, g)), 9);
  }
  {  // The same through a computed destination, twice, in a loop.
    Assembler a;
    Label top = a.NewLabel(), store = a.NewLabel(), add = a.NewLabel(), g = a.NewLabel(), n = a.NewLabel();
    Label out = a.NewLabel();
    a.Emit(Op::MOV, {Imm(2), Ref(n)});
    a.Bind(top);
    a.Emit(Op::MOV, {OperandOf(add, 2), OperandOf(store, 2)});  // store's destination := add.y
    a.Bind(store);
    a.Emit(Op::MOV, {Imm(100), Imm(0)});
    a.Bind(add);
    a.Emit(Op::ADD, {Ref(g), Imm(1), Ref(g)});  // g := &g + y, y rewritten to 100 before it runs
    CountDown(a, Ref(n), top, out);
    a.Bind(out);
    a.Emit(Op::RETURN);
    a.Bind(g);
    a.Raw(Imm(0));
    a.Bind(n);
    a.Raw(Imm(0));
    Machine m;
    ASSERT_EQ(m.Load(a, engine()), 0);
    EXPECT_EQ(m.ctx.Run(), 0);
    EXPECT_EQ(static_cast<uint32_t>(m.WordAt(Machine::LabelOffset(a, g))), m.image + Machine::LabelOffset(a, g) + 100);
  }
}

TEST_P(VmTest, ACalledScriptsStoreIntoItsCallersInstructionsIsSeen) {
  // The caller halts (as around CallScript); a second image on the same
  // context rewrites an operand that nothing in the caller writes, then the
  // caller goes on after its halt.
  Assembler caller;
  Label target = caller.NewLabel(), g = caller.NewLabel();
  caller.Emit(Op::HALT);
  caller.Bind(target);
  caller.Emit(Op::MOV, {Imm(7), Ref(g)});
  caller.Emit(Op::RETURN);
  caller.Bind(g);
  caller.Raw(Imm(0));
  Machine m;
  ASSERT_EQ(m.Load(caller, engine()), 0);
  ASSERT_EQ(m.ctx.Run(), 1);

  Assembler callee;
  Label ptr = callee.NewLabel();
  callee.Emit(Op::MOVMM, {Imm(9), Ref(ptr)});
  callee.Emit(Op::RETURN);
  callee.Bind(ptr);
  callee.Raw(Imm(m.image + Machine::LabelOffset(caller, target) + 4));
  Addr block = ScriptMemory::Instance().Allocate(callee.Size());
  callee.WriteTo(block);
  ASSERT_EQ(m.ctx.PushIP(), 0);
  int prepared = 1;
  auto exe = m.ctx.Prepare(block, callee.CodeSize(), engine(), &prepared);
  ASSERT_EQ(prepared, 0);
  m.ctx.SetIP(block);
  ASSERT_EQ(m.ctx.PushZero(), 0);
  EXPECT_EQ(m.ctx.Run(), 0);
  exe.reset();
  ScriptMemory::Instance().Free(block);
  ASSERT_EQ(m.ctx.PopIP(), 0);
  EXPECT_EQ(m.ctx.Run(), 0);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(caller, g)), 9);
}

TEST_P(VmTest, ALoopReadsAWordAcrossTwoLocalsItIsChanging) {
  // Distance 6 reads the upper half of the local at 8 and the lower half
  // of the local at 4, both counted up in the loop.
  Assembler a;
  Label top = a.NewLabel(), out = a.NewLabel();
  Label g = a.NewLabel(), n = a.NewLabel();
  a.Emit(Op::ADDSP, {Imm(8)});
  a.Emit(Op::MOVS, {Imm(0x11223344u), Imm(4)});
  a.Emit(Op::MOVS, {Imm(0x55667788u), Imm(8)});
  a.Emit(Op::MOV, {Imm(3), Ref(n)});
  a.Bind(top);
  a.Emit(Op::INCS, {Imm(4)});
  a.Emit(Op::INCS, {Imm(8)});
  a.Emit(Op::MOVSM, {Imm(6), Ref(g)});
  CountDown(a, Ref(n), top, out);
  a.Bind(out);
  a.Emit(Op::SUBSP, {Imm(8)});
  a.Emit(Op::RETURN);
  a.Bind(g);
  a.Raw(Imm(0));
  a.Bind(n);
  a.Raw(Imm(0));
  Machine m;
  ASSERT_EQ(m.Load(a, engine()), 0);
  EXPECT_EQ(m.ctx.Run(), 0);
  EXPECT_EQ(static_cast<uint32_t>(m.WordAt(Machine::LabelOffset(a, g))), 0x33475566u);
}

TEST_P(VmTest, ALocalCopiedIntoAnOperandWordIsReadAsCopied) {
  // Each pass copies the local into x of two ADDs; before the first reads it
  // the local is counted up, before the second the upper half of x is
  // overwritten.
  Assembler a;
  Label top = a.NewLabel(), first = a.NewLabel(), second = a.NewLabel(), acc = a.NewLabel();
  Label out = a.NewLabel(), n = a.NewLabel();
  a.Emit(Op::ADDSP, {Imm(4)});
  a.Emit(Op::MOVS, {Imm(0x100), Imm(4)});
  a.Emit(Op::MOV, {Imm(3), Ref(n)});
  a.Bind(top);
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(first, 1)});
  a.Emit(Op::INCS, {Imm(4)});
  a.Bind(first);
  a.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(first, 2)});  // sums the copies
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(second, 1)});
  a.Emit(Op::MOV, {Imm(0x00090008u), Ref(second, 6)});  // x's upper half, y's lower one
  a.Bind(second);
  a.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(acc, 1)});
  a.Bind(acc);
  a.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(acc, 2)});
  CountDown(a, Ref(n), top, out);
  a.Bind(out);
  a.Emit(Op::SUBSP, {Imm(4)});
  a.Emit(Op::RETURN);
  a.Bind(n);
  a.Raw(Imm(0));
  Machine m;
  ASSERT_EQ(m.Load(a, engine()), 0);
  EXPECT_EQ(m.ctx.Run(), 0);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, first) + 8), 0x100 + 0x101 + 0x102);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, acc) + 8), 3 * (0x00080000 + 9) + 0x101 + 0x102 + 0x103);
}

TEST_P(VmTest, AWayIntoALoopBetweenALocalsCopyAndItsReaderReadsTheWord) {
  // The patched jump lands after the copy, where x still holds 1000.
  Assembler a;
  Label jump = a.NewLabel(), top = a.NewLabel(), inside = a.NewLabel(), sum = a.NewLabel(), out = a.NewLabel();
  Label n = a.NewLabel(), g = a.NewLabel();
  a.Emit(Op::ADDSP, {Imm(4)});
  a.Emit(Op::MOVS, {Imm(5), Imm(4)});
  a.Emit(Op::MOV, {Imm(3), Ref(n)});
  a.Emit(Op::MOV, {Imm(1000), OperandOf(sum, 1)});
  a.Emit(Op::MOV, {Ref(inside), OperandOf(jump, 1)});
  a.Bind(jump);
  a.Emit(Op::JMP, {Imm(0)});
  a.Bind(top);
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(sum, 1)});
  a.Bind(inside);
  a.Emit(Op::MOV, {Imm(1), Ref(g)});
  a.Bind(sum);
  a.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(sum, 2)});
  CountDown(a, Ref(n), top, out);
  a.Bind(out);
  a.Emit(Op::SUBSP, {Imm(4)});
  a.Emit(Op::RETURN);
  for (Label l : {n, g}) {
    a.Bind(l);
    a.Raw(Imm(0));
  }
  Machine m;
  ASSERT_EQ(m.Load(a, engine()), 0);
  EXPECT_EQ(m.ctx.Run(), 0);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, sum) + 8), 1000 + 5 + 5);
}

TEST_P(VmTest, ASumMovedIntoALocalLandsOnlyWhenMoved) {
  // Each pass: a = a + 1 read back before the move; b = a + 2 into the local
  // the move's patched distance names.
  Assembler a;
  Label top = a.NewLabel(), first = a.NewLabel(), second = a.NewLabel(), out = a.NewLabel();
  Label n = a.NewLabel(), seen = a.NewLabel(), acc = a.NewLabel(), add1 = a.NewLabel(), add2 = a.NewLabel();
  a.Emit(Op::ADDSP, {Imm(12)});
  a.Emit(Op::MOVS, {Imm(10), Imm(4)});
  a.Emit(Op::MOVS, {Imm(0), Imm(8)});
  a.Emit(Op::MOVS, {Imm(0), Imm(12)});
  a.Emit(Op::MOV, {Imm(3), Ref(n)});
  a.Bind(top);
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(add1, 1)});
  a.Bind(add1);
  a.Emit(Op::ADD, {Imm(0), Imm(1), OperandOf(first, 1)});
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(acc, 1)});  // a as it was
  a.Bind(first);
  a.Emit(Op::MOVS, {Imm(0), Imm(4)});
  a.Bind(acc);
  a.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(acc, 2)});
  a.Emit(Op::MOV, {Imm(12), OperandOf(second, 2)});
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(add2, 1)});
  a.Bind(add2);
  a.Emit(Op::ADD, {Imm(0), Imm(2), OperandOf(second, 1)});
  a.Bind(second);
  a.Emit(Op::MOVS, {Imm(0), Imm(8)});
  a.Emit(Op::MOVSM, {Imm(8), Ref(seen)});
  CountDown(a, Ref(n), top, out);
  a.Bind(out);
  a.Emit(Op::MOVSM, {Imm(12), OperandOf(acc, 1)});
  a.Emit(Op::SUBSP, {Imm(12)});
  a.Emit(Op::RETURN);
  for (Label l : {n, seen}) {
    a.Bind(l);
    a.Raw(Imm(0));
  }
  Machine m;
  ASSERT_EQ(m.Load(a, engine()), 0);
  EXPECT_EQ(m.ctx.Run(), 0);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, acc) + 8), 10 + 11 + 12);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, seen)), 0);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, acc) + 4), 13 + 2);  // the local at 12
}

TEST_P(VmTest, ConstantsStoredThroughPointersLandAsTheyAre) {
  // for (i = 0; i < 3; i++) a[i] = 7; as the compiler lays it out, then
  // a[3] = -1 outside any loop.
  Assembler a;
  Label top = a.NewLabel(), mul = a.NewLabel(), add = a.NewLabel(), store = a.NewLabel(), out = a.NewLabel();
  Label last = a.NewLabel(), n = a.NewLabel(), array = a.NewLabel();
  a.Emit(Op::ADDSP, {Imm(4)});
  a.Emit(Op::MOVS, {Imm(0), Imm(4)});
  a.Emit(Op::MOV, {Imm(3), Ref(n)});
  a.Bind(top);
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(mul, 1)});
  a.Bind(mul);
  a.Emit(Op::MUL, {Imm(0), Imm(4), OperandOf(add, 2)});
  a.Bind(add);
  a.Emit(Op::ADD, {Ref(array), Imm(0), OperandOf(store, 2)});
  a.Bind(store);
  a.Emit(Op::MOV, {Imm(7), Imm(0)});
  a.Emit(Op::INCS, {Imm(4)});
  CountDown(a, Ref(n), top, out);
  a.Bind(out);
  a.Emit(Op::MOV, {Ref(array, 12), OperandOf(last, 2)});
  a.Bind(last);
  a.Emit(Op::MOV, {Imm(-1), Imm(0)});
  a.Emit(Op::SUBSP, {Imm(4)});
  a.Emit(Op::RETURN);
  a.Bind(n);
  a.Raw(Imm(0));
  a.Bind(array);
  for (int k = 0; k < 4; ++k) a.Raw(Imm(0));
  Machine m;
  ASSERT_EQ(m.Load(a, engine()), 0);
  EXPECT_EQ(m.ctx.Run(), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, array) + 4 * k), 7) << k;
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, array) + 12), -1);
}

TEST_P(VmTest, ALoopReadsAndHalfOverwritesItsOwnOperandWords) {
  // ADD.x gets the counter, is read back through a pointer, and then has its
  // upper half (and the lower half of ADD.y) overwritten by a misaligned store.
  Assembler a;
  Label top = a.NewLabel(), add = a.NewLabel(), out = a.NewLabel();
  Label g1 = a.NewLabel(), g2 = a.NewLabel(), n = a.NewLabel(), ptr = a.NewLabel();
  a.Emit(Op::ADDSP, {Imm(4)});
  a.Emit(Op::MOVS, {Imm(0), Imm(4)});
  a.Emit(Op::MOV, {Imm(3), Ref(n)});
  a.Bind(top);
  a.Emit(Op::INCS, {Imm(4)});
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(add, 1)});
  a.Emit(Op::MOVMMM, {Ref(ptr), Ref(g1)});
  a.Emit(Op::MOV, {Imm(0x00050007u), Ref(add, 6)});
  a.Bind(add);
  a.Emit(Op::ADD, {Imm(0), Imm(0x10000000u), Ref(g2)});
  CountDown(a, Ref(n), top, out);
  a.Bind(out);
  a.Emit(Op::SUBSP, {Imm(4)});
  a.Emit(Op::RETURN);
  for (Label l : {g1, g2, n}) {
    a.Bind(l);
    a.Raw(Imm(0));
  }
  a.Bind(ptr);
  a.Raw(OperandOf(add, 1));
  Machine m;
  ASSERT_EQ(m.Load(a, engine()), 0);
  EXPECT_EQ(m.ctx.Run(), 0);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, g1)), 3);
  EXPECT_EQ(static_cast<uint32_t>(m.WordAt(Machine::LabelOffset(a, g2))), 3u + 0x70000u + 0x10000005u);
}

TEST_P(VmTest, EnteringInTheMiddleOfStraightCodeReadsOperandWords) {
  // MOVM patches ADD.x and ADD follows at once. A return into ADD itself must
  // see the word as it stands, not a value kept elsewhere meanwhile.
  Assembler a;
  Label add = a.NewLabel(), other = a.NewLabel(), branch = a.NewLabel(), second = a.NewLabel();
  Label g = a.NewLabel(), flag = a.NewLabel(), out = a.NewLabel(), junk = a.NewLabel();
  a.Emit(Op::MOVM, {Ref(g), OperandOf(add, 1)});
  a.Bind(add);
  a.Emit(Op::ADD, {Imm(0), Imm(1), Ref(out)});
  a.Emit(Op::MOVM, {Ref(flag), OperandOf(branch, 1)});
  a.Bind(branch);
  a.Emit(Op::IF, {Imm(0), Ref(second)});  // the first time only
  a.Emit(Op::RETURN);
  a.Bind(second);
  a.Emit(Op::MOV, {Imm(10), Ref(g)});
  a.Emit(Op::MOV, {Imm(1), Ref(flag)});
  a.Emit(Op::MOVM, {Ref(g), OperandOf(other, 1)});  // another value travels meanwhile
  a.Bind(other);
  a.Emit(Op::ADD, {Imm(0), Imm(0), Ref(junk)});
  a.Emit(Op::PUSH, {Ref(add)});
  a.Emit(Op::RETURN);  // into ADD, past the MOVM
  a.Bind(g);
  a.Raw(Imm(5));
  a.Bind(flag);
  a.Raw(Imm(0));
  a.Bind(out);
  a.Raw(Imm(0));
  a.Bind(junk);
  a.Raw(Imm(0));
  EXPECT_EQ(RunToEnd(a, out), 6) << "ADD.x still holds 5 from the first pass";
}

TEST_P(VmTest, PatchedJumpTargetsAreFollowed) {
  Assembler a;
  Label jmp = a.NewLabel(), there = a.NewLabel(), g = a.NewLabel();
  a.Emit(Op::MOV, {Ref(there), OperandOf(jmp, 1)});
  a.Bind(jmp);
  a.Emit(Op::JMP, {Imm(0)});
  a.Bind(there);
  a.Emit(Op::MOV, {Imm(3), Ref(g)});
  a.Emit(Op::RETURN);
  a.Bind(g);
  a.Raw(Imm(0));
  EXPECT_EQ(RunToEnd(a, g), 3);
}

}  // namespace
}  // namespace tv::test

namespace tv::test {
namespace {

// sum(n) = n + sum(n - 1), far deeper than the translator makes host calls
// for: the calls past that depth and every return still come out right.
TEST_P(VmTest, DeepRecursionReturnsThroughEveryFrame) {
  Assembler a;
  Label f = a.NewLabel(), base = a.NewLabel(), result = a.NewLabel();
  Label cmp = a.NewLabel(), branch = a.NewLabel(), sub = a.NewLabel(), push = a.NewLabel(), add = a.NewLabel(), ret = a.NewLabel();
  a.Emit(Op::PUSH, {Imm(30000)});
  a.Emit(Op::CALL, {Ref(f)});
  a.Emit(Op::SUBSP, {Imm(4)});
  a.Emit(Op::MOVRETNUM, {Ref(result)});
  a.Emit(Op::RETURN);
  a.Bind(f);  // the argument at distance 8
  a.Emit(Op::MOVSM, {Imm(8), OperandOf(cmp, 1)});
  a.Bind(cmp);
  a.Emit(Op::CMPEQ, {Imm(0), Imm(0), OperandOf(branch, 1)});
  a.Bind(branch);
  a.Emit(Op::IF, {Imm(0), Ref(base)});  // n != 0: recurse
  a.Emit(Op::RETURNNUM, {Imm(0)});
  a.Bind(base);
  a.Emit(Op::MOVSM, {Imm(8), OperandOf(sub, 1)});
  a.Bind(sub);
  a.Emit(Op::SUB, {Imm(0), Imm(1), OperandOf(push, 1)});
  a.Bind(push);
  a.Emit(Op::PUSH, {Imm(0)});
  a.Emit(Op::CALL, {Ref(f)});
  a.Emit(Op::SUBSP, {Imm(4)});
  a.Emit(Op::MOVSM, {Imm(8), OperandOf(add, 1)});
  a.Emit(Op::MOVRETNUM, {OperandOf(add, 2)});
  a.Bind(add);
  a.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(ret, 1)});
  a.Bind(ret);
  a.Emit(Op::RETURNNUM, {Imm(0)});
  a.Bind(result);
  a.Raw(Imm(0));
  Machine m(1 << 18);
  ASSERT_EQ(m.Load(a, engine()), 0);
  EXPECT_EQ(m.ctx.Run(), 0);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, result)), 30000 * 30001 / 2);
  EXPECT_EQ(m.ctx.SP(), m.ctx.StackBottom());
}

// A function that rewrites its own return address returns there.
TEST_P(VmTest, AReturnAddressRewrittenByTheScriptIsHonoured) {
  Assembler a;
  Label f = a.NewLabel(), elsewhere = a.NewLabel(), g = a.NewLabel();
  a.Emit(Op::CALL, {Ref(f)});
  a.Emit(Op::MOV, {Imm(1), Ref(g)});  // skipped
  a.Emit(Op::RETURN);
  a.Bind(elsewhere);
  a.Emit(Op::MOV, {Imm(2), Ref(g)});
  a.Emit(Op::RETURN);
  a.Bind(f);
  a.Emit(Op::MOVS, {Ref(elsewhere), Imm(4)});
  a.Emit(Op::RETURN);
  a.Bind(g);
  a.Raw(Imm(0));
  EXPECT_EQ(RunToEnd(a, g), 2);
}

// Division by a constant divisor, which the translator turns into a
// multiplication, against the machine's rules for every sign.
TEST_P(VmTest, DivisionByConstantsTruncatesTowardZero) {
  const int32_t divisors[] = {2, 3, 7, 10, 15, 16, 31, 60, 641, 1023, 1000000007, 0x40000000, 0x7FFFFFFF};
  const int32_t values[] = {0, 1, -1, 6, -6, 7, -7, 123456789, -123456789, INT_MAX, INT_MIN, INT_MIN + 1};
  for (int32_t d : divisors) {
    Assembler a;
    Label g = a.NewLabel(), out = a.NewLabel(), div = a.NewLabel(), mod = a.NewLabel(), mod2 = a.NewLabel();
    a.Emit(Op::MOVM, {Ref(g), OperandOf(div, 1)});
    a.Bind(div);
    a.Emit(Op::DIV, {Imm(0), Imm(d), Ref(out)});
    a.Emit(Op::MOVM, {Ref(g), OperandOf(mod, 1)});
    a.Bind(mod);
    a.Emit(Op::MOD, {Imm(0), Imm(d), Ref(out, 4)});
    a.Emit(Op::MOVM, {Ref(g), OperandOf(mod2, 1)});
    a.Bind(mod2);
    a.Emit(Op::MOD2, {Imm(0), Imm(d), Ref(out, 8)});
    a.Emit(Op::HALT);
    a.Bind(g);
    a.Raw(Imm(0));
    a.Bind(out);
    a.Raw(Imm(0));
    a.Raw(Imm(0));
    a.Raw(Imm(0));
    Machine m;
    ASSERT_EQ(m.Load(a, engine()), 0);
    const uint32_t gAt = Machine::LabelOffset(a, g), outAt = Machine::LabelOffset(a, out);
    for (int32_t x : values) {
      StoreWord(m.image + gAt, x);
      m.ctx.SetIP(m.image);
      ASSERT_EQ(m.ctx.Run(), 1);
      int32_t r = x % d;
      EXPECT_EQ(m.WordAt(outAt), x / d) << x << " / " << d;
      EXPECT_EQ(m.WordAt(outAt + 4), r) << x << " % " << d;
      EXPECT_EQ(m.WordAt(outAt + 8), r < 0 ? r + d : r) << x << " %% " << d;
    }
  }
}

// What native functions write for a script never lands in compiled
// instructions: the machine alone rewrites those.
TEST_P(VmTest, NativeWritesStayOutOfCompiledInstructions) {
  Assembler a;
  Label g = a.NewLabel();
  a.Emit(Op::MOV, {Imm(1), Ref(g)});
  a.Emit(Op::RETURN);
  a.Bind(g);
  a.Raw(Imm(0));
  Machine m;
  ASSERT_EQ(m.Load(a, engine()), 0);
  ScriptMemory& memory = ScriptMemory::Instance();
  EXPECT_FALSE(memory.IsWritable(m.image + 4, 4));
  EXPECT_FALSE(memory.IsWritable(m.image + a.CodeSize() - 2, 4)) << "a word reaching into the last instruction";
  EXPECT_TRUE(memory.IsWritable(m.image + Machine::LabelOffset(a, g), 4)) << "the data after the code";
  m.exe.reset();
  EXPECT_TRUE(memory.IsWritable(m.image + 4, 4));
}

}  // namespace
}  // namespace tv::test
