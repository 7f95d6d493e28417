// The interpreter runs the compiler's common runs of instructions with one
// dispatch; whatever a script does to those words, it must behave as if each
// instruction ran on its own.
#include <gtest/gtest.h>

#include "language/fused_shapes.h"
#include "language/native_functions.h"
#include "tests/support/element_loop.h"
#include "tests/support/machine.h"


namespace tv::test {
namespace {

class VmRunsTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    if (GetParam() == Engine::Translator && !TranslatorAvailable()) GTEST_SKIP() << "no translator on this host";
  }
  Engine engine() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Engines, VmRunsTest, ::testing::Values(Engine::Interpreter, Engine::Translator),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

// A `for` test as the compiler lays it out, MOVSM, CMPBE, IF, JMP, on the
// frame's one local: falls into `body` while local < limit, else `out`.
struct ForTest {
  Label load, cmp, branch, jump;
};
ForTest EmitForTest(Assembler& a, uint32_t limit, Label out, Label body) {
  ForTest t{a.NewLabel(), a.NewLabel(), a.NewLabel(), a.NewLabel()};
  a.Bind(t.load);
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(t.cmp, 1)});
  a.Bind(t.cmp);
  a.Emit(Op::CMPBE, {Imm(0), Imm(limit), OperandOf(t.branch, 1)});
  a.Bind(t.branch);
  a.Emit(Op::IF, {Imm(0), Ref(out)});
  a.Bind(t.jump);
  a.Emit(Op::JMP, {Ref(body)});
  return t;
}

// [MOVM source, word;] local := value; the for test; g := 1 in the body,
// 2 outside; return.
struct ForProgram {
  Assembler a;
  Label writer, source, g;
  ForTest test;
};
ForProgram MakeForProgram(uint32_t local, uint32_t limit, bool writer = false) {
  ForProgram p;
  Assembler& a = p.a;
  Label out = a.NewLabel(), body = a.NewLabel(), end = a.NewLabel();
  p.g = a.NewLabel();
  p.source = a.NewLabel();
  if (writer) p.writer = a.Emit(Op::MOVM, {Ref(p.source), Imm(0)});
  a.Emit(Op::ADDSP, {Imm(4)});
  a.Emit(Op::MOVS, {Imm(local), Imm(4)});
  p.test = EmitForTest(a, limit, out, body);
  a.Bind(body);
  a.Emit(Op::MOV, {Imm(1), Ref(p.g)});
  a.Emit(Op::JMP, {Ref(end)});
  a.Bind(out);
  a.Emit(Op::MOV, {Imm(2), Ref(p.g)});
  a.Bind(end);
  a.Emit(Op::SUBSP, {Imm(4)});
  a.Emit(Op::RETURN);
  a.Bind(p.g);
  a.Raw(Imm(0));
  a.Bind(p.source);
  a.Raw(Imm(0));
  return p;
}

TEST(VmInterpreter, TheCompilersRunsAreFusedInsideTheRegionOnly) {
  const std::vector<uint32_t> ops = {Code(Op::MOVSM), Code(Op::CMPBE), Code(Op::IF), Code(Op::JMP)};
  std::vector<uint16_t> h = ChooseHandlers(0, 48, {0, 12, 28, 40}, ops);
  ASSERT_EQ(h.size(), 12u);
  EXPECT_GE(h[0], kOpcodeCount);
  EXPECT_GE(h[3], kOpcodeCount) << "the compare starts a run of its own";
  EXPECT_EQ(h[1], kNoInstruction);
  EXPECT_EQ(h[10], Code(Op::JMP));
  // Without its last instructions the region gets shorter runs or none.
  h = ChooseHandlers(0, 40, {0, 12, 28}, {ops[0], ops[1], ops[2]});
  EXPECT_GE(h[0], kOpcodeCount);
  h = ChooseHandlers(0, 28, {0, 12}, {ops[0], ops[1]});
  EXPECT_EQ(h[0], Code(Op::MOVSM));
  EXPECT_EQ(h[3], Code(Op::CMPBE));
}

TEST(VmInterpreter, AnOpcodeWordRewrittenInARunIsRunAsItNowReads) {
  // Each run first writes one opcode word of the for test (local 2, limit 3:
  // the body is taken), then runs; the words are put back before each run,
  // so a run in turn finds its handlers' words changed again.
  ForProgram q = MakeForProgram(2, 3, true);
  const Label writer = q.writer, source = q.source;
  const Assembler& b = q.a;
  const Label words[] = {q.test.load, q.test.cmp, q.test.branch, q.test.jump};
  const uint32_t original[] = {Code(Op::MOVSM), Code(Op::CMPBE), Code(Op::IF), Code(Op::JMP)};

  struct Case {
    const char* name;
    int word;  // of the for test
    uint32_t op;
    int result;
    FaultKind fault;
    Word g;
    uint32_t ipPast;  // IP after the run, bytes past the rewritten word; with a fault, 0
  };
  const Case cases[] = {
      {"TheSameOpcode", 1, Code(Op::CMPBE), 0, FaultKind::None, 1, 0},
      {"LoadBecomesAConstant", 0, Code(Op::MOV), 0, FaultKind::None, 2, 0},  // 4 < 3 is false
      {"CompareTurned", 1, Code(Op::CMPAB), 0, FaultKind::None, 2, 0},
      {"CompareBecomesASum", 1, Code(Op::ADD), 0, FaultKind::None, 1, 0},
      {"Unchanged", 0, Code(Op::MOVSM), 0, FaultKind::None, 1, 0},
      {"BranchBecomesHalt", 2, Code(Op::HALT), 1, FaultKind::None, 0, 4},
      {"BranchBecomesNoOpcode", 2, 99, VMContext::kFault, FaultKind::InvalidOpcode, 0, 0},
      {"JumpBecomesAReturnOfTheLocal", 3, Code(Op::RETURN), VMContext::kFault, FaultKind::BadJumpTarget, 0, 0},
      {"CompareBecomesAStoreToAddressThree", 1, Code(Op::MOV), VMContext::kFault, FaultKind::BadAccess, 0, 0},
      {"BranchBecomesALoadFromAddressOne", 2, Code(Op::MOVM), VMContext::kFault, FaultKind::BadAccess, 0, 0},
      {"BackToTheBody", 1, Code(Op::CMPBE), 0, FaultKind::None, 1, 0},
  };
  auto check = [&](Machine& m, const Case& c) {
    auto at = [&](Label l) { return m.image + Machine::LabelOffset(b, l); };
    for (int w = 0; w < 4; ++w) StoreWord(at(words[w]), static_cast<Word>(original[w]));
    StoreWord(at(writer) + 8, static_cast<Word>(at(words[c.word])));
    StoreWord(at(source), static_cast<Word>(c.op));
    StoreWord(at(q.g), 0);
    m.ctx.SetSP(m.ctx.StackBottom());
    m.ctx.SetIP(m.image);
    ASSERT_EQ(m.ctx.PushZero(), 0);
    const Addr base = m.ctx.SP();
    EXPECT_EQ(m.ctx.Run(), c.result);
    EXPECT_EQ(m.WordAt(Machine::LabelOffset(b, q.g)), c.g);
    EXPECT_EQ(static_cast<uint32_t>(LoadWord(at(words[c.word]))), c.op);
    if (c.result == VMContext::kFault) {
      EXPECT_EQ(m.ctx.LastFault().kind, c.fault);
      EXPECT_EQ(m.ctx.LastFault().instruction, at(words[c.word]));
      EXPECT_EQ(m.ctx.IP(), at(words[c.word]));
      EXPECT_EQ(m.ctx.SP(), base + 4) << "the frame's local is still there";
    } else if (c.result == 1) {
      EXPECT_EQ(m.ctx.IP(), at(words[c.word]) + c.ipPast);
    }
  };
  // Each case on a fresh image, then all of them in turn on one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    ASSERT_EQ(m.Load(b, Engine::Interpreter), 0);
    check(m, c);
  }
  Machine m;
  ASSERT_EQ(m.Load(b, Engine::Interpreter), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("in turn: ") + c.name);
    check(m, c);
  }
}

TEST(VmInterpreter, ARunsFirstInstructionRewritingTheNextOnesOpcodeIsSeenAtOnce) {
  // The for test's load stores the local into the compare's opcode word
  // instead of its x: ADD makes 5 + 3 reach the IF (the body, g := 1),
  // CMPBE leaves 5 < 3 (g := 2), HALT stops right there.
  struct Case {
    uint32_t op;
    int result;
    Word g;
  };
  for (const Case& c : {Case{Code(Op::ADD), 0, 1}, Case{Code(Op::CMPBE), 0, 2}, Case{Code(Op::HALT), 1, 0}}) {
    SCOPED_TRACE(c.op);
    ForProgram p = MakeForProgram(c.op, 3);
    Machine m;
    ASSERT_EQ(m.Load(p.a, Engine::Interpreter), 0);
    const Addr cmp = m.image + Machine::LabelOffset(p.a, p.test.cmp);
    StoreWord(m.image + Machine::LabelOffset(p.a, p.test.load) + 8, static_cast<Word>(cmp));
    StoreWord(cmp + 4, 5);
    EXPECT_EQ(m.ctx.Run(), c.result);
    EXPECT_EQ(m.WordAt(Machine::LabelOffset(p.a, p.g)), c.g);
    EXPECT_EQ(static_cast<uint32_t>(LoadWord(cmp)), c.op);
    if (c.result == 1) {
      EXPECT_EQ(m.ctx.IP(), cmp + 4);
    }
  }
}

TEST(VmInterpreter, AWordRunOnlyBecauseAnOpcodeChangedIsNoJumpTarget) {
  // The ADD becomes a two-word INCS, so its y word, 0, runs as a HALT. A jump
  // there is refused all the same: it starts none of the image's instructions.
  Assembler a;
  Label add = a.NewLabel(), jump = a.NewLabel(), g = a.NewLabel();
  a.Emit(Op::MOV, {Imm(Code(Op::INCS)), Ref(add)});
  a.Bind(add);
  a.Emit(Op::ADD, {Imm(0), Imm(0), Ref(g)});
  a.Emit(Op::RETURN);
  a.Bind(jump);
  a.Emit(Op::JMP, {OperandOf(add, 2)});
  a.Bind(g);
  a.Raw(Imm(5));
  Machine m;
  ASSERT_EQ(m.Load(a, Engine::Interpreter), 0);
  const Addr y = m.image + Machine::LabelOffset(a, add) + 8;
  ASSERT_EQ(m.ctx.Run(), 1);
  EXPECT_EQ(m.ctx.IP(), y + 4);
  m.ctx.SetIP(m.image + Machine::LabelOffset(a, jump));
  ASSERT_EQ(m.ctx.Run(), VMContext::kFault);
  EXPECT_EQ(m.ctx.LastFault().kind, FaultKind::BadJumpTarget);
  EXPECT_EQ(m.ctx.LastFault().value, y);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, g)), 5);
}

TEST_P(VmRunsTest, AJumpPatchedAfterItRanIsCheckedAgain) {
  // The loop's back jump runs twice to its test, then the loop patches it:
  // to the middle of an instruction (refused), or to the end (taken).
  for (bool valid : {false, true}) {
    SCOPED_TRACE(valid ? "to another instruction" : "into an instruction");
    Assembler a;
    Label top = a.NewLabel(), back = a.NewLabel(), n = a.NewLabel(), end = a.NewLabel();
    Label patch = a.NewLabel(), cmp = a.NewLabel();
    a.Emit(Op::MOV, {Imm(3), Ref(n)});
    a.Bind(top);
    a.Emit(Op::DEC, {Ref(n)});
    a.Emit(Op::MOVM, {Ref(n), OperandOf(cmp, 1)});
    a.Bind(cmp);
    a.Emit(Op::CMPEQ, {Imm(0), Imm(1), OperandOf(patch, 1)});
    a.Bind(patch);
    a.Emit(Op::IF, {Imm(0), Ref(back)});
    a.Emit(Op::MOV, {valid ? Ref(end) : OperandOf(end, 1), OperandOf(back, 1)});
    a.Bind(back);
    a.Emit(Op::JMP, {Ref(top)});
    a.Bind(end);
    a.Emit(Op::MOV, {Imm(7), Ref(n)});
    a.Emit(Op::RETURN);
    a.Bind(n);
    a.Raw(Imm(0));
    Machine m;
    ASSERT_EQ(m.Load(a, engine()), 0);
    const int result = m.ctx.Run();
    if (valid) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, n)), 7);
    } else {
      ASSERT_EQ(result, VMContext::kFault);
      EXPECT_EQ(m.ctx.LastFault().kind, FaultKind::BadJumpTarget);
      EXPECT_EQ(m.ctx.LastFault().instruction, m.image + Machine::LabelOffset(a, back));
      EXPECT_EQ(m.ctx.LastFault().value, m.image + Machine::LabelOffset(a, end) + 4);
      EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, n)), 1);
    }
  }
}

TEST(VmInterpreter, ARunStopsAtItsJumpWhenAStopWasRequestedBeforeIt) {
  // A native asks for the stop; the for test's compare still lands in the
  // IF's operand, and the run stops at the IF that leaves.
  static const Addr request = NativeFunctions::Instance().Register(+[](int32_t*) -> int32_t {
    VMContext::RequestStop();
    return 0;
  });
  Assembler a;
  Label out = a.NewLabel(), body = a.NewLabel(), sink = a.NewLabel();
  a.Emit(Op::ADDSP, {Imm(4)});
  a.Emit(Op::MOVS, {Imm(7), Imm(4)});
  a.Emit(Op::CALLUF, {Imm(request), Imm(0), Ref(sink)});
  ForTest t = EmitForTest(a, 3, out, body);
  a.Bind(body);
  a.Bind(out);
  a.Emit(Op::SUBSP, {Imm(4)});
  a.Emit(Op::RETURN);
  a.Bind(sink);
  a.Raw(Imm(0));
  Machine m;
  ASSERT_EQ(m.Load(a, Engine::Interpreter), 0);
  const Addr sp = m.ctx.SP();
  const int result = m.ctx.Run();
  VMContext::ClearStopRequest();
  ASSERT_EQ(result, VMContext::kFault);
  EXPECT_EQ(m.ctx.LastFault().kind, FaultKind::Stopped);
  EXPECT_EQ(m.ctx.IP(), m.image + Machine::LabelOffset(a, t.branch));
  EXPECT_EQ(m.ctx.SP(), sp + 4);
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, t.cmp) + 4), 7) << "the load ran";
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, t.branch) + 4), 0) << "the compare ran";
  // Cleared, the run goes on from the IF.
  EXPECT_EQ(m.ctx.Run(), 0);
  EXPECT_EQ(m.ctx.SP(), sp - 4);
}

TEST_P(VmRunsTest, AJumpIntoTheMiddleOfARunStartsThere) {
  // Local 2 < 3 takes the body, g := 1. Entered at the compare, whose x
  // holds 9, g := 2; at the IF, whose operand holds 0, g := 2; at the jump,
  // the body.
  struct Case {
    const char* name;
    int entry;
    Word g;
  };
  const Case cases[] = {{"AtTheLoad", 0, 1}, {"AtTheCompare", 1, 2}, {"AtTheBranch", 2, 2}, {"AtTheJump", 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForProgram p = MakeForProgram(2, 3);
    const Assembler& b = p.a;
    Machine m;
    ASSERT_EQ(m.Load(b, engine()), 0);
    const Label entries[] = {p.test.load, p.test.cmp, p.test.branch, p.test.jump};
    StoreWord(m.image + Machine::LabelOffset(b, p.test.cmp) + 4, 9);
    // Entered there with the frame made by hand.
    m.ctx.SetSP(m.ctx.SP() + 4);
    StoreWord(m.ctx.SP() - 4, 2);
    m.ctx.SetIP(m.image + Machine::LabelOffset(b, entries[c.entry]));
    EXPECT_EQ(m.ctx.Run(), 0);
    EXPECT_EQ(m.WordAt(Machine::LabelOffset(b, p.g)), c.g);
  }
}

TEST_P(VmRunsTest, AFaultInsideARunIsTheFaultingInstructionsOwn) {
  // MOVSM, MOVSM, ADD, MOVS (a local's sum, as the compiler lays it out);
  // one of them reaches outside script memory.
  struct Case {
    const char* name;
    int faulting;
    FaultKind kind;
  };
  const Case cases[] = {{"SecondLoadBelowTheStack", 1, FaultKind::StackUnderflow},
                        {"SumIntoNowhere", 2, FaultKind::BadAccess},
                        {"StoreBelowTheStack", 3, FaultKind::StackUnderflow}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Assembler a;
    Label l[4] = {a.NewLabel(), a.NewLabel(), a.NewLabel(), a.NewLabel()};
    const uint32_t below = 4 * 3 + 4;  // the two locals, the return address, one more
    a.Emit(Op::ADDSP, {Imm(8)});
    a.Emit(Op::MOVS, {Imm(5), Imm(4)});
    a.Emit(Op::MOVS, {Imm(6), Imm(8)});
    a.Bind(l[0]);
    a.Emit(Op::MOVSM, {Imm(4), OperandOf(l[2], 1)});
    a.Bind(l[1]);
    a.Emit(Op::MOVSM, {Imm(c.faulting == 1 ? below : 8), OperandOf(l[2], 2)});
    a.Bind(l[2]);
    a.Emit(Op::ADD, {Imm(0), Imm(0), c.faulting == 2 ? Imm(0x10u) : OperandOf(l[3], 1)});
    a.Bind(l[3]);
    a.Emit(Op::MOVS, {Imm(0), Imm(c.faulting == 3 ? below : 8)});
    a.Emit(Op::SUBSP, {Imm(8)});
    a.Emit(Op::RETURN);
    Machine m;
    ASSERT_EQ(m.Load(a, engine()), 0);
    const Addr sp = m.ctx.SP();
    ASSERT_EQ(m.ctx.Run(), VMContext::kFault);
    EXPECT_EQ(m.ctx.LastFault().kind, c.kind);
    EXPECT_EQ(m.ctx.LastFault().instruction, m.image + Machine::LabelOffset(a, l[c.faulting]));
    EXPECT_EQ(m.ctx.IP(), m.ctx.LastFault().instruction);
    EXPECT_EQ(m.ctx.SP(), sp + 8);
    EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, l[2]) + 4), 5) << "the first load landed";
    if (c.faulting > 1) {
      EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, l[2]) + 8), 6);
    }
    if (c.faulting > 2) {
      EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, l[3]) + 4), 11);
    }
  }
}

TEST_P(VmRunsTest, AFaultJustAfterACallOrAReturnHasTheStackAsItIsThen) {
  for (bool inCallee : {true, false}) {
    SCOPED_TRACE(inCallee ? "first instruction of the callee" : "first after the return");
    Assembler a;
    Label fn = a.NewLabel(), g = a.NewLabel();
    a.Emit(Op::PUSH, {Imm(4)});
    a.Emit(Op::CALL, {Ref(fn)});
    Label after = a.Emit(Op::MOV, {Imm(1), Imm(0x10u)});
    a.Emit(Op::RETURN);
    a.Bind(fn);
    Label first = a.Emit(Op::MOV, {Imm(1), inCallee ? Imm(0x10u) : Ref(g)});
    a.Emit(Op::RETURN);
    a.Bind(g);
    a.Raw(Imm(0));
    Machine m;
    ASSERT_EQ(m.Load(a, engine()), 0);
    const Addr sp = m.ctx.SP();
    ASSERT_EQ(m.ctx.Run(), VMContext::kFault);
    EXPECT_EQ(m.ctx.LastFault().kind, FaultKind::BadAccess);
    EXPECT_EQ(m.ctx.LastFault().instruction, m.image + Machine::LabelOffset(a, inCallee ? first : after));
    EXPECT_EQ(m.ctx.SP(), sp + (inCallee ? 8 : 4));
  }
}

TEST_P(VmRunsTest, ARunIsNotFollowedPastTheEndOfTheInstructions) {
  // The region ends after the compare; the words after it read as an IF and
  // a JMP, which only a run that ignored the region's end would execute.
  Assembler a;
  Label cmp = a.NewLabel(), end = a.NewLabel(), g = a.NewLabel();
  a.Emit(Op::ADDSP, {Imm(4)});
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(cmp, 1)});
  a.Bind(cmp);
  a.Emit(Op::CMPBE, {Imm(0), Imm(3), Ref(g)});
  a.Bind(end);
  a.Raw(Imm(Code(Op::IF)));
  a.Raw(Imm(0));
  a.Raw(Ref(cmp));
  a.Raw(Imm(Code(Op::JMP)));
  a.Raw(Ref(cmp));
  a.Bind(g);
  a.Raw(Imm(7));
  Machine m;
  ASSERT_EQ(m.Load(a, engine()), 0);
  ASSERT_EQ(m.ctx.Run(), VMContext::kFault);
  EXPECT_EQ(m.ctx.LastFault().kind, FaultKind::OutOfCode);
  EXPECT_EQ(m.ctx.IP(), m.image + Machine::LabelOffset(a, end));
  EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, g)), 1);
}

TEST(VmInterpreter, OnlyALoopWhoseJumpsCloseRunsAsALoop) {
  // The loop's words as linked at 0x1000; each case breaks one link.
  const ElementLoop p = MakeElementLoop(Op::CMPLE, 0, 3, true);
  const Addr base = 0x1000;
  const uint32_t test = Machine::LabelOffset(p.a, p.test[0]);
  const uint32_t codeSize = p.a.CodeSize();
  struct Case {
    const char* name;
    Label word;
    int operand;
    Label to;
    bool loop;
  };
  const Case cases[] = {
      {"Closed", p.test[4], 1, p.body[0], true},
      {"TestJumpsPastTheBody", p.test[4], 1, p.body[1], false},
      {"BodyJumpsPastTheStep", p.body[5], 1, p.step[1], false},
      {"StepJumpsElsewhere", p.step[4], 1, p.test[1], false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> words = p.a.Link(base);
    words[Machine::LabelOffset(p.a, c.word) / 4 + c.operand] = base + Machine::LabelOffset(p.a, c.to);
    std::vector<Addr> starts;
    std::vector<uint32_t> ops;
    for (uint32_t off : p.a.InstructionOffsets()) {
      starts.push_back(base + off);
      ops.push_back(words[off / 4]);
    }
    const auto word = [&](Addr a) { return a - base < codeSize ? words[(a - base) / 4] : 0u; };
    const std::vector<uint16_t> h = ChooseHandlers(base, codeSize, starts, ops, word);
    const uint16_t loops = kOpcodeCount + kFusedShapeCount;
    EXPECT_EQ(h[test / 4] >= loops, c.loop) << h[test / 4];
    EXPECT_EQ(ChooseHandlers(base, codeSize, starts, ops)[test / 4] >= loops, false) << "without the words";
  }
}

TEST_P(VmRunsTest, AForLoopStoringElementsRunsEveryPass) {
  for (bool sum : {true, false}) {
    SCOPED_TRACE(sum ? "j = j + s" : "j++");
    ElementLoop p = MakeElementLoop(Op::CMPLE, 2, 40, sum);
    Machine m;
    ASSERT_EQ(m.Load(p.a, engine()), 0);
    ASSERT_EQ(m.ctx.Run(), 0);
    const uint32_t scratch = Machine::LabelOffset(p.a, p.scratch);
    for (uint32_t k = 0; k < 45; ++k) EXPECT_EQ(m.WordAt(scratch + 4 * k), k >= 2 && k <= 40 ? 5 : 0) << k;
    EXPECT_EQ(LoadWord(m.ctx.StackBottom() + 4), 41);
  }
}

TEST(VmInterpreter, AForLoopStopsAtItsJumpBackWhenAnotherThreadAsks) {
  // j != -1: the loop never ends by itself. (Translated code keeps j in a
  // register, where the other thread cannot see it count.)
  for (bool sum : {true, false}) {
    SCOPED_TRACE(sum ? "j = j + s" : "j++");
    // Every pass stores to the same element.
    ElementLoop p = MakeElementLoop(Op::CMPNE, 0, static_cast<uint32_t>(-1), sum, {.c = Imm(0u), .value = Imm(5u), .base = std::nullopt});
    Machine m;
    ASSERT_EQ(m.Load(p.a, Engine::Interpreter), 0);
    const Addr sp = m.ctx.SP();
    const Addr j = m.ctx.StackBottom() + 4;
    ASSERT_EQ(RunUntilStopped(m, j), VMContext::kFault);
    EXPECT_EQ(m.ctx.LastFault().kind, FaultKind::Stopped);
    EXPECT_EQ(m.ctx.SP(), sp + 12);
    EXPECT_GE(LoadWord(j), 100000);
    EXPECT_EQ(m.ctx.IP(), m.image + Machine::LabelOffset(p.a, p.step[4])) << "where each pass checks";
    EXPECT_EQ(m.WordAt(Machine::LabelOffset(p.a, p.scratch)), 5);
  }
}

TEST_P(VmRunsTest, AForLoopsThirdPassRewritingOneOfItsWordsIsSeenAtOnce) {
  // j = 1, 2, 3...: the element of pass 1 and 2 is scratch, that of pass 3
  // one word of the loop (so the loop is well under way, its jumps known).
  enum Value : uint32_t { kZero, kBelow, kNowhere, kMisaligned, kOut, kHalt, kCompareTurned };
  struct Case {
    const char* name;
    bool sum;
    int piece;  // 0 test, 1 step, 2 body
    int instruction;
    int word;
    Value value;
    int result;
    FaultKind fault;
    uint32_t j;            // when it ends
    uint32_t n = 10;
    int faulting = -1;     // in the same piece, if not the rewritten instruction
  };
  using enum FaultKind;
  const int kF = VMContext::kFault;
  const Case cases[] = {
      {"TestLoadBelowTheStack", true, 0, 0, 1, kBelow, kF, StackUnderflow, 4},
      {"TestSecondLoadBelowTheStack", true, 0, 1, 1, kBelow, kF, StackUnderflow, 4},
      {"TestCompareIntoNowhere", true, 0, 2, 3, kNowhere, kF, BadAccess, 4},
      {"TestExitIntoAnInstruction", true, 0, 3, 2, kMisaligned, kF, BadJumpTarget, 4, 4},
      {"TestJumpIntoAnInstruction", true, 0, 4, 1, kMisaligned, kF, BadJumpTarget, 4},
      {"TestJumpOut", true, 0, 4, 1, kOut, 0, None, 4},
      {"TestJumpHalts", true, 0, 4, 0, kHalt, 1, None, 4},
      {"TestCompareTurned", true, 0, 2, 0, kCompareTurned, 0, None, 4},
      {"StepLoadBelowTheStack", true, 1, 0, 1, kBelow, kF, StackUnderflow, 3},
      {"StepSecondLoadBelowTheStack", true, 1, 1, 1, kBelow, kF, StackUnderflow, 3},
      {"StepSumIntoNowhere", true, 1, 2, 3, kNowhere, kF, BadAccess, 3},
      {"StepStoreBelowTheStack", true, 1, 3, 2, kBelow, kF, StackUnderflow, 3},
      {"StepLoadHalts", true, 1, 0, 0, kHalt, 1, None, 3},
      {"StepJumpIntoAnInstruction", true, 1, 4, 1, kMisaligned, kF, BadJumpTarget, 4},
      {"StepJumpOut", true, 1, 4, 1, kOut, 0, None, 4},
      {"StepJumpHalts", true, 1, 4, 0, kHalt, 1, None, 4},
      {"IncrementBelowTheStack", false, 1, 3, 1, kBelow, kF, StackUnderflow, 3},
      {"IncrementJumpIntoAnInstruction", false, 1, 4, 1, kMisaligned, kF, BadJumpTarget, 4},
      {"IncrementJumpHalts", false, 1, 4, 0, kHalt, 1, None, 4},
      {"IncrementBodyJumpToZero", false, 2, 5, 1, kZero, kF, BadJumpTarget, 3},
      {"BodyBaseIntoNowhere", true, 2, 0, 2, kNowhere, kF, BadAccess, 4},
      {"BodyLoadBelowTheStack", true, 2, 1, 1, kBelow, kF, StackUnderflow, 4},
      {"BodyProductIntoNowhere", true, 2, 2, 3, kNowhere, kF, BadAccess, 4},
      {"BodySumIntoNowhere", true, 2, 3, 3, kNowhere, kF, BadAccess, 4},
      {"BodyElementIntoNowhere", true, 2, 0, 1, kNowhere, kF, BadAccess, 4, 10, 4},
      {"BodyJumpIntoAnInstruction", true, 2, 5, 1, kMisaligned, kF, BadJumpTarget, 3},
      {"BodyJumpOut", true, 2, 5, 1, kOut, 0, None, 3},
      {"BodyJumpHalts", true, 2, 5, 0, kHalt, 1, None, 3},
      {"BodyJumpHaltsAfterIncrement", false, 2, 5, 0, kHalt, 1, None, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Translated code does not read opcode words.
    const bool opcode = c.value == kHalt || c.value == kCompareTurned;
    if (opcode && engine() == Engine::Translator) continue;
    // Loaded once for the image's address, then again with the base and
    // the stride that reach the word.
    ElementLoop p = MakeElementLoop(Op::CMPBE, 1, c.n, c.sum);
    Machine m;
    ASSERT_EQ(m.Load(p.a, engine()), 0);
    auto at = [&](Label l) { return m.image + Machine::LabelOffset(p.a, l); };
    const Label* pieces[] = {p.test, p.step, p.body};
    const Addr instruction = at(pieces[c.piece][c.instruction]);
    const Addr word = instruction + 4 * c.word;
    const Addr faulting = c.faulting < 0 ? instruction : at(pieces[c.piece][c.faulting]);
    const uint32_t values[] = {0,
                               12 + 4 + 4,  // the locals, the return address, one more
                               0x10,
                               at(p.test[0]) + 2,
                               at(p.out),
                               Code(Op::HALT),
                               Code(Op::CMPAB)};
    const uint32_t value = values[c.value];
    const Addr second = at(p.scratch) + 4 * 64;
    const uint32_t stride = word - second;
    ASSERT_GE(second + (second - word), at(p.scratch)) << "pass 1 lands in the scratch words";
    ASSERT_LT(second + (second - word), at(p.scratch) + 4 * kScratchWords);
    p = MakeElementLoop(Op::CMPBE, 1, c.n, c.sum, {.c = Imm(stride), .value = Imm(value), .base = Imm(second - 2 * stride)});
    ASSERT_EQ(m.Load(p.a, engine()), 0);
    const Addr sp = m.ctx.SP();
    EXPECT_EQ(m.ctx.Run(), c.result);
    EXPECT_EQ(static_cast<uint32_t>(LoadWord(word)), value);
    EXPECT_EQ(static_cast<uint32_t>(LoadWord(m.ctx.StackBottom() + 4)), c.j);
    if (c.result == kF) {
      EXPECT_EQ(m.ctx.LastFault().kind, c.fault);
      EXPECT_EQ(m.ctx.LastFault().instruction, faulting);
      EXPECT_EQ(m.ctx.IP(), faulting);
      EXPECT_EQ(m.ctx.SP(), sp + 12);
    } else if (c.result == 1) {
      EXPECT_EQ(m.ctx.IP(), instruction + 4);
      EXPECT_EQ(m.ctx.SP(), sp + 12);
    }
  }
}

TEST_P(VmRunsTest, AForLoopTestingElementsSkipsThroughItsLoneJump) {
  // for (j = 1; j < 10; j++) if (scratch[j]) *word = value; scratch[3] is
  // the only element set, so pass 3 alone stores, into one of the loop's
  // words; the other passes go from the IF through the lone jump.
  enum Word : int { kIfTarget, kJumpTarget, kJumpOpcode, kStepTarget, kNothing };
  struct Case {
    const char* name;
    Word word;
    int result;
    FaultKind fault;
    uint32_t j;
  };
  const Case cases[] = {
      {"Counts", kNothing, 0, FaultKind::None, 10},
      {"IfIntoAnInstruction", kIfTarget, VMContext::kFault, FaultKind::BadJumpTarget, 4},
      {"JumpIntoAnInstruction", kJumpTarget, VMContext::kFault, FaultKind::BadJumpTarget, 4},
      {"JumpHalts", kJumpOpcode, 1, FaultKind::None, 4},
      {"StepOut", kStepTarget, 0, FaultKind::None, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.word == kJumpOpcode && engine() == Engine::Translator) continue;  // reads no opcode words
    Assembler a;
    Label test[5], body[6], then = a.NewLabel(), skip = a.NewLabel(), step = a.NewLabel(), back = a.NewLabel();
    Label out = a.NewLabel(), scratch = a.NewLabel(), sink = a.NewLabel();
    for (Label& l : test) l = a.NewLabel();
    for (Label& l : body) l = a.NewLabel();
    a.Emit(Op::ADDSP, {Imm(12)});
    a.Emit(Op::MOVS, {Imm(10), Imm(4)});
    a.Emit(Op::MOVS, {Imm(1), Imm(12)});
    a.Bind(test[0]);
    a.Emit(Op::MOVSM, {Imm(12), OperandOf(test[2], 1)});
    a.Emit(Op::MOVSM, {Imm(4), OperandOf(test[2], 2)});
    a.Bind(test[2]);
    a.Emit(Op::CMPBE, {Imm(0), Imm(0), OperandOf(test[3], 1)});
    a.Bind(test[3]);
    a.Emit(Op::IF, {Imm(0), Ref(out)});
    a.Emit(Op::JMP, {Ref(body[0])});
    a.Bind(step);
    a.Emit(Op::INCS, {Imm(12)});
    a.Bind(back);
    a.Emit(Op::JMP, {Ref(test[0])});
    a.Bind(body[0]);
    a.Emit(Op::MOV, {Ref(scratch), OperandOf(body[3], 1)});
    a.Emit(Op::MOVSM, {Imm(12), OperandOf(body[2], 1)});
    a.Bind(body[2]);
    a.Emit(Op::MUL, {Imm(0), Imm(4), OperandOf(body[3], 2)});
    a.Bind(body[3]);
    a.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(body[4], 1)});
    a.Bind(body[4]);
    a.Emit(Op::MOVM, {Imm(0), OperandOf(body[5], 1)});
    a.Bind(body[5]);
    a.Emit(Op::IF, {Imm(0), Ref(skip)});
    const Operand words[] = {OperandOf(body[5], 2), OperandOf(skip, 1), Ref(skip), OperandOf(back, 1), Ref(sink)};
    const Operand values[] = {Ref(test[0], 2), Ref(test[0], 2), Imm(Code(Op::HALT)), Ref(out), Imm(7)};
    a.Bind(then);
    a.Emit(Op::MOV, {values[c.word], words[c.word]});
    a.Emit(Op::JMP, {Ref(step)});  // so that pass 4 meets the word in the loop
    a.Bind(skip);
    a.Emit(Op::JMP, {Ref(step)});
    a.Bind(out);
    a.Emit(Op::SUBSP, {Imm(12)});
    a.Emit(Op::RETURN);
    a.Bind(sink);
    a.Raw(Imm(0));
    a.Bind(scratch);
    for (int k = 0; k < 12; ++k) a.Raw(Imm(k == 3 ? 1 : 0));
    Machine m;
    ASSERT_EQ(m.Load(a, engine()), 0);
    auto at = [&](Label l) { return m.image + Machine::LabelOffset(a, l); };
    const Addr sp = m.ctx.SP();
    EXPECT_EQ(m.ctx.Run(), c.result);
    EXPECT_EQ(static_cast<uint32_t>(LoadWord(m.ctx.StackBottom() + 4)), c.j);
    const Addr faulting = c.word == kIfTarget ? at(body[5]) : at(skip);
    if (c.result == VMContext::kFault) {
      EXPECT_EQ(m.ctx.LastFault().kind, c.fault);
      EXPECT_EQ(m.ctx.LastFault().instruction, faulting);
      EXPECT_EQ(m.ctx.SP(), sp + 12);
    } else if (c.result == 1) {
      EXPECT_EQ(m.ctx.IP(), at(skip) + 4);
    } else if (c.word == kNothing) {
      EXPECT_EQ(m.WordAt(Machine::LabelOffset(a, sink)), 7);
    }
  }
}

// Runs a second image on the running context, as CallScript does, then
// leaves; the caller's CALLUF then stores through a wild destination.
struct Nested {
  VMContext* ctx = nullptr;
  Addr image = 0;
} gNested;

int32_t RunNested(int32_t*) {
  VMContext& c = *gNested.ctx;
  c.PushIP();
  c.SetIP(gNested.image);
  c.PushZero();
  int result = c.Run();
  c.PopIP();
  return result;
}

TEST_P(VmRunsTest, AFaultAfterANativeThatRanAnotherScriptIsTheCallersOwn) {
  Assembler callee;
  Label cg = callee.NewLabel();
  callee.Emit(Op::MOV, {Imm(3), Ref(cg)});
  callee.Emit(Op::ADDSP, {Imm(8)});
  callee.Emit(Op::SUBSP, {Imm(8)});
  callee.Emit(Op::RETURN);
  callee.Bind(cg);
  callee.Raw(Imm(0));

  static const Addr nested = NativeFunctions::Instance().Register(RunNested);
  Assembler a;
  a.Emit(Op::ADDSP, {Imm(12)});
  Label call = a.Emit(Op::CALLUF, {Imm(nested), Imm(0), Imm(0x10u)});
  a.Emit(Op::SUBSP, {Imm(12)});
  a.Emit(Op::RETURN);
  Machine m;
  ASSERT_EQ(m.Load(a, engine()), 0);
  Addr block = ScriptMemory::Instance().Allocate(callee.Size());
  callee.WriteTo(block);
  int prepared = 1;
  auto exe = m.ctx.Prepare(block, callee.CodeSize(), engine(), &prepared);
  ASSERT_EQ(prepared, 0);
  gNested = {&m.ctx, block};
  const Addr sp = m.ctx.SP();
  ASSERT_EQ(m.ctx.Run(), VMContext::kFault);
  EXPECT_EQ(LoadWord(block + Machine::LabelOffset(callee, cg)), 3) << "the nested script ran";
  EXPECT_EQ(m.ctx.LastFault().kind, FaultKind::BadAccess);
  EXPECT_EQ(m.ctx.LastFault().instruction, m.image + Machine::LabelOffset(a, call));
  EXPECT_EQ(m.ctx.SP(), sp + 12);
  exe.reset();
  ScriptMemory::Instance().Free(block);
}

}  // namespace
}  // namespace tv::test
