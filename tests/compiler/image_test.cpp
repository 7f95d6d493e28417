// The code image: two regions that meet, the layout of globals and strings,
// fix-ups, the scratch word, fixed buffers that overflow, and the listing.
#include <cstring>
#include <set>

#include "language/compiler.h"
#include "language/listing.h"
#include "language/opcodes.h"
#include "language/scratch_word.h"
#include "tests/compiler/compiler_harness.h"

namespace tv::test {
namespace {

// One decoded instruction: the address of its opcode word and the words that follow. For an
// instruction with a target list, the targets are appended to operands without the end mark.
struct Instruction {
  Addr at;
  Op op;
  std::vector<uint32_t> operands;
};

// The instructions of an image's instruction region, in order.
std::vector<Instruction> Decode(const CompiledScript& s) {
  std::vector<Instruction> out;
  // The loop header has no step because instructions differ in length; the body moves a past each
  // one.
  for (Addr a = s.image; a < s.image + s.codeLength;) {
    uint32_t code = static_cast<uint32_t>(LoadWord(a));
    EXPECT_LT(code, kOpcodeCount);
    // An unknown code has no entry in kOpcodes, so neither its length nor the next start is known.
    // EXPECT with a break is used because ASSERT cannot stand in a function that returns a value.
    if (code >= kOpcodeCount) break;
    Instruction ins{a, static_cast<Op>(code), {}};
    a += 4;
    for (uint32_t i = 0; i < kOpcodes[code].operands; ++i, a += 4) ins.operands.push_back(static_cast<uint32_t>(LoadWord(a)));
    if (kOpcodes[code].targetList) {
      // The list has no count, so it is read up to kListEnd. The loop leaves a on that end word,
      // and the step after it skips the word.
      for (uint32_t w; (w = static_cast<uint32_t>(LoadWord(a))) != kListEnd; a += 4) ins.operands.push_back(w);
      a += 4;
    }
    out.push_back(ins);
  }
  return out;
}

TEST_F(CompilerTest, TheTwoRegionsMeetExactly) {
  // Instructions fill the image upwards from its start and data downwards from its end. Counted
  // from the end, a lies at 4, b at 8, t at 12, the text "abc" at 16 and c at 24, and the
  // instructions must stop exactly there.
  CompiledScript s = Build(R"(int a, b; str t = "abc"; int c[2] = {7};
int f(int x) { return x + 1; }
void main() { a = f(1); b = g(2); }
int g(int y) { int k; k = y; return k * 2; }
)");
  // Must hold before the rest, which dereferences the results of FindGlobal.
  ASSERT_EQ(s.result, 0);
  const Addr end = s.image + s.size;
  const Addr A = *s.compiler->FindGlobal("a"), B = *s.compiler->FindGlobal("b");
  const Addr T = *s.compiler->FindGlobal("t"), C = *s.compiler->FindGlobal("c");
  EXPECT_EQ(A, end - 4);
  EXPECT_EQ(B, A - 4);                  // declared later, lower down
  EXPECT_EQ(T, B - 4);
  EXPECT_EQ(static_cast<Addr>(LoadWord(T)), T - 4);  // "abc" and its zero take 4 bytes
  EXPECT_EQ(C, T - 4 - 8);
  EXPECT_EQ(C, s.image + s.codeLength);  // the lowest datum touches the last instruction
  EXPECT_EQ(LoadWord(C), 7);
  // The array grows upwards from C although the region grows downwards, and the element without an
  // initializer is zero.
  EXPECT_EQ(LoadWord(C + 4), 0);
  std::vector<Instruction> code = Decode(s);
  ASSERT_FALSE(code.empty());
  EXPECT_EQ(code.front().op, Op::JMP);
  // Every call and the first jump were fixed up to an instruction start.
  std::set<Addr> starts;
  // All starts are collected before any target is checked, because targets can lie ahead: the
  // first jump goes to main, and main calls g, which is defined after it.
  for (const Instruction& i : code) starts.insert(i.at);
  for (const Instruction& i : code) {
    if (i.op != Op::JMP && i.op != Op::CALL) continue;
    EXPECT_EQ(starts.count(i.operands[0]), 1u) << Hex8(i.at);
  }
}

TEST_F(CompilerTest, UnusedResultsGoToTheScratchWordAndEmptyFramesCostNothing) {
  int32_t (*zero)(int32_t*) = [](int32_t*) { return 0; };
  names.RegisterFunction("Native", zero);
  CompiledScript s = Build("int f() { return 1; }\nvoid main() { f(); Native(1); }\n");
  ASSERT_EQ(s.result, 0);
  // The count keeps the loop from passing on nothing: one result is expected from f() through
  // MOVRETNUM and one from Native(1) through CALLUF.
  int results = 0;
  for (const Instruction& i : Decode(s)) {
    // Neither f nor main has locals, so no stack space needs to be taken.
    EXPECT_NE(i.op, Op::ADDSP);
    if (i.op == Op::MOVRETNUM) {
      EXPECT_EQ(i.operands[0], ScratchWordAddress());
      ++results;
    }
    if (i.op == Op::CALLUF) {
      EXPECT_EQ(i.operands[2], ScratchWordAddress());
      ++results;
    }
  }
  EXPECT_EQ(results, 2);
}

TEST_F(CompilerTest, AFixedBufferThatOverflowsIsReportedAndNothingIsWrittenOutside) {
  folder.Source("big.c", "int a[8] = {1,2,3,4,5,6,7,8};\nvoid main() { a[0] = 1; a[1] = 2; a[2] = 3; a[3] = 4; }\n");
  CompileEnvironment environment = Environment();
  // With 16 bytes the 32-byte array alone does not fit. With 40 the array and the 8 bytes of the
  // opening jump fill the buffer exactly, so the overflow comes from the code of main.
  for (uint32_t size : {0u, 16u, 40u, 64u}) {
    // The block holds 64 guard bytes, the buffer, then 64 more guard bytes. The compiler is told
    // of the middle part alone, so a write past either edge changes the fill pattern.
    Addr block = ScriptMemory::Instance().Allocate(size + 128);
    std::memset(HostPtr(block), 0xA5, size + 128);
    ScriptCompiler compiler(environment);
    compiler.SetBuffer(block + 64, size);
    EXPECT_GT(compiler.Compile("big.c"), 0) << size;
    for (uint32_t i = 0; i < 64; ++i) {
      ASSERT_EQ(static_cast<uint8_t*>(HostPtr(block))[i], 0xA5) << "below, size " << size;
      ASSERT_EQ(static_cast<uint8_t*>(HostPtr(block + 64 + size))[i], 0xA5) << "above, size " << size;
    }
    ScriptMemory::Instance().Free(block);
    // Each failure replaces the file, so this text belongs to the current size.
    std::string errors = Utf8FromSjis(folder.Read("CompileError.txt"));
    EXPECT_NE(errors.find("プログラム格納の為のデータ領域があふれているのでプログラムは正常に動かないと思われます"), std::string::npos);
  }
  // A buffer with room to spare works, the gap unused.
  CompiledScript roomy = BuildScript("big.c", environment, {false, 4096});
  EXPECT_EQ(roomy.result, 0);
}

TEST_F(CompilerTest, TheListingInterleavesSourceAndCode) {
  CompiledScript s = Build("int n = 5;\nstr s = \"ab\" + \"c\";\nvoid f() { }\nvoid main() {\n  int i;\n  n = n + 1;\n  f();\n}\n",
                           {true, 0});
  ASSERT_EQ(s.result, 0);
  // The image can lie anywhere, so the expected addresses are computed from its start.
  auto at = [&](uint32_t offset) { return Hex8(s.image + offset); };
  // Data offsets count down from here. The word of s is at top - 8, and "ab" with its zero takes 3
  // bytes, down to top - 11. The joined "abc" reuses that space and needs 4, so it starts at top -
  // 12.
  const uint32_t top = s.size;
  // A source line is printed when it is read and code when it is emitted, so the RETURN of f
  // appears below the first line of main. A $ marks where a value is produced and _ the operand
  // that receives it: MOVM feeds ADD, and ADD feeds MOV. Offsets grow by 4 bytes for the opcode
  // and 4 for each operand, so ADD with three operands goes from 32 to 48.
  std::string expected = "// int n = 5;\r\n" +
      at(0) + "\t\tJMP\r\n"
      "\t\t\t<<main>>\r\n"
      "(" + at(top - 4) + " : n )\r\n"
      "// str s = \"ab\" + \"c\";\r\n"
      "(" + at(top - 8) + " : s )\r\n"
      "(" + at(top - 11) + " :\" ab\")\r\n"
      "(" + at(top - 12) + " : \"abc\")\r\n"
      "// void f() { }\r\n"
      "\t<<f>>:\r\n"
      "// void main() {\r\n" +
      at(8) + "\t\tRETURN \r\n"
      "\t<<main>>:\r\n"
      "//   int i;\r\n"
      "//   n = n + 1;\r\n" +
      at(12) + "\t\tADDSP  \t00000004\r\n" +
      at(20) + "\t\tMOVM   \t" + at(top - 4) + "\t,\t$\r\n" +
      at(32) + "\t\tADD    \t_\t,\t00000001\t,\t$\r\n" +
      at(48) + "\t\tMOV    \t_\t,\t" + at(top - 4) + "\r\n"
      "//   f();\r\n" +
      at(60) + "\t\tCALL   \r\n"
      "\t\t\t<<f>>\r\n" +
      at(68) + "\t\tMOVRETNUM\t$\r\n"
      "// }\r\n" +
      at(76) + "\t\tSUBSP  \t00000004\r\n" +
      at(84) + "\t\tRETURN \r\n";
  EXPECT_EQ(folder.Read("debug_asm.txt"), expected);
}

TEST_F(CompilerTest, ListingOfLabelsAndTwoTargetForms) {
  CompiledScript s = Build("int a[2];\nvoid main() {\n  int i;\n  L: a[i] = a[i] + i;\n  jump (i, L, , L);\n  goto L;\n}\n",
                           {true, 0});
  ASSERT_EQ(s.result, 0);
  std::string listing = folder.Read("debug_asm.txt");
  // Fragments free of addresses are searched one by one. The MUL by 4 turns an index into bytes,
  // and the two adjacent <L> lines come from the jump, whose empty middle entry puts no line
  // between them.
  for (const char* line : {"\tADD    \t_2\t,\t_1\t,\t($)\r\n", "\t<L>:\r\n", "\t\tXALT\t", "\t\t\t<L>\r\n\t\t\t<L>\r\n",
                           "\t\tMUL    \t_\t,\t00000004\t,\t$\r\n", "\t\tMOV    \t_\t,\t_\r\n"}) {
    EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
  }
}

// A call that cannot come back to its caller leaves values in flight in
// their operand words, as everywhere else; only a recursive one keeps them
// on the stack meanwhile.
TEST_F(CompilerTest, ValuesInFlightStayInPlaceUnlessTheCallCanComeBack) {
  // "PUSH _" lines of one function's listing: its arguments, and any value
  // kept on the stack across a call.
  auto pushesOfPatches = [&](const std::string& function) {
    std::string listing = folder.Read("debug_asm.txt");
    // The colon matters: a call or jump prints <<name>> without it, so this finds the label of the
    // function and not a reference to it.
    size_t from = listing.find("<<" + function + ">>:");
    size_t to = listing.find(">>:", from + 4);
    int n = 0;
    // npos is the largest size_t, so a failed search ends the loop even when no later label exists
    // and to is npos itself.
    for (size_t at = listing.find("PUSH   \t_", from); at < to; at = listing.find("PUSH   \t_", at + 1)) ++n;
    return n;
  };
  const char* plain = "int x;\nint f(int a) { return a; }\nint g(int a) { return f(a); }\n"
                      "void main() { x = f(1) + g(2); }\n";
  ASSERT_EQ(Build(plain, {true, 0}).result, 0);
  EXPECT_EQ(pushesOfPatches("main"), 0);

  // The value of f(a - 1) has to wait while f(a - 2) runs the same instructions, which would
  // overwrite it in its operand word. It is therefore pushed, in addition to the two arguments.
  const char* recursive = "int x;\nint f(int a) { if (a < 2) return a; return f(a - 1) + f(a - 2); }\n"
                          "void main() { x = f(3); }\n";
  ASSERT_EQ(Build(recursive, {true, 0}).result, 0);
  EXPECT_EQ(pushesOfPatches("f"), 3) << "two arguments and the first call's value";
}

}  // namespace
}  // namespace tv::test
