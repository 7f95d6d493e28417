// Expressions: folding at compile time against the machine's results, the
// four levels, pointers and arrays, strings, and calls of every kind.
#include <climits>

#include "language/native_functions.h"
#include "tests/compiler/compiler_harness.h"

namespace tv::test {
namespace {

// The expression is pasted into an assignment to r, and expected is the signed 32-bit value r
// holds after the run.
struct ValueCase {
  const char* expression;
  int32_t expected;
};

// Constants fold with unsigned remainders and logical shifts; the same
// operations on variables run on the machine, which is signed.
TEST_F(CompilerTest, FoldedAndRunTimeValues) {
  // For folded "-7 % 2" the -7 counts as 4294967289, whose remainder is 1; on the machine it is
  // -1. The %% results fit a remainder to which the divisor is added when it is negative: m7 %%
  // two is -1 + 2 = 1 and m7 %% mtwo is -1 - 2 = -3. Folded, -7 %% -2 keeps -7 as the unsigned
  // remainder and so gives -9. Shift counts wrap at 32, so 33 shifts by one, and && and || work
  // bit by bit: 2 && 1 is 0.
  const ValueCase cases[] = {
      {"1 + 2 * 3", 7},          {"8 - 2 - 1", 5},           {"1 << 4 | 1", 17},
      {"(1 + 2) * 3", 9},        {"-7 / 2", -3},             {"m7 / two", -3},
      {"-7 % 2", 1},             {"m7 % two", -1},           {"-7 %% 2", 1},
      {"m7 %% two", 1},          {"-7 %% -2", -9},           {"m7 %% mtwo", -3},
      {"-8 >> 1", 2147483644},   {"m8 >> one", -4},          {"1 << 33", 2},
      {"one << 33", 2},          {"m8 >> 33", -4},   {"!0", 1},
      {"!5", 0},                 {"!two", 0},                {"!zero", 1},
      {"~0", -1},                {"~two", -3},               {"-two", -2},
      {"2 && 1", 0},             {"2 || 1", 3},              {"two & one", 0},
      {"two ^ 3", 1},            {"3 < 5", 1},               {"two <= 2", 1},
      {"two > 2", 0},            {"two >= 2", 1},            {"two == 2", 1},
      {"two != 2", 0},           {"m7 < zero", 1},           {"0x7FFFFFFF + 1", INT_MIN},
      {"2147483648", INT_MIN},   {"-2147483648 / -1", INT_MIN}, {"'A' + 1", 66},
      {"(two + 1) * (two + 2)", 12}, {"two - 5 * two", -8}, {"two * -3", -6},
      {"+ + two", 2},            {"- - two", 2},             {"(two + 1) == 3", 1},
  };
  for (const ValueCase& c : cases) {
    // Expressions made of literals alone can be folded, while one of these names forces work at
    // run time. The variable zero has no initializer, so its cases also depend on globals starting
    // at 0.
    std::string source = "int r; int m7 = -7; int m8 = -8; int two = 2; int mtwo = -2; int one = 1; int zero;\n"
                         "void main() {\n  r = " + std::string(c.expression) + ";\n}\n";
    Ran ran = Run(source, {"r"});
    EXPECT_EQ(ran.Global("r"), c.expected) << c.expression;
  }
}

TEST_F(CompilerTest, ParametersAndLocalsAtTheirDistances) {
  // The digits show which argument landed where: f(1, 2, 3) gives 123, and r[1] is f(3, 4, 5). The
  // two sum calls in the return cancel out, but z has to survive both. Both f and main call sum
  // before its definition.
  Ran ran = Run(R"(int r[4];
int f(int a, int b, int c) {
  int x, y[2], z;
  x = a; y[0] = b; y[1] = c; z = x * 100 + y[0] * 10 + y[1];
  return z + sum(a, b) - sum(a, b);
}
int sum(int p, int q) { return p + q; }
void main() {
  int k;
  k = 3;
  r[0] = f(1, 2, k);
  r[1] = f(k, sum(k, 1), sum(sum(1, 1), k));
  r[2] = sum(f(1, 0, 0), k);
  r[3] = k;
}
)", {"r:4"});
  // Just one global was asked for, so begin() is r.
  EXPECT_EQ(ran.globals.begin()->second, (std::vector<Word>{123, 345, 103, 3}));
}

TEST_F(CompilerTest, ALocalHidesAGlobalAndAParameterHidesALocal) {
  // Three variables share the name g. The stores of 7 in main and 9 in f must both miss the
  // global, which keeps its 5.
  Ran ran = Run(R"(int g = 5; int r[2];
int f(int g) { int g; g = 9; return g; }
void main() { int g; g = 7; r[0] = g; r[1] = f(1); }
)", {"r:2", "g"});
  EXPECT_EQ(ran.Global("r", 0), 7);
  EXPECT_EQ(ran.Global("r", 1), 9);  // the parameter took the store
  EXPECT_EQ(ran.Global("g"), 5);
}

TEST_F(CompilerTest, ArraysPointersAndAddresses) {
  // Order matters here: a[2] grows from 30 to 32 before a[4] takes a[1] * a[2], that is 21 * 32.
  // The address of an array, &a, serves as a pointer to its first word. The script leaves r[6]
  // unset, so it is not checked.
  Ran ran = Run(R"(int a[5] = {10, 20, 30};
int *p; int r[10]; int i;
void main() {
  int loc[3]; int *q; int k;
  i = 2;
  r[0] = a[i];
  r[1] = a[1] + a[i];
  p = &a;
  r[2] = p[2];
  r[3] = *p;
  *p = 11;
  p[1] = 21;
  loc[0] = 5; loc[1] = 6; k = 1;
  r[4] = loc[k] + loc[0];
  q = &loc; q[2] = 7; r[5] = loc[2];
  a[i] = a[i] + 1;
  a[i]++;
  a[4] = a[k] * a[k + 1];
  *(p + 12) = 99;  // 12 bytes on: a[3]
  r[7] = **&p;
  p++;
  r[8] = *p;
  *p++;
  r[9] = *p;
}
)", {"a:5", "r:10"});
  EXPECT_EQ(ran.globals[SjisFromUtf8("a")], (std::vector<Word>{11, 21, 32, 99, 21 * 32}));
  EXPECT_EQ(ran.Global("r", 0), 30);
  EXPECT_EQ(ran.Global("r", 1), 50);
  EXPECT_EQ(ran.Global("r", 2), 30);
  EXPECT_EQ(ran.Global("r", 3), 10);
  EXPECT_EQ(ran.Global("r", 4), 11);
  EXPECT_EQ(ran.Global("r", 5), 7);
  EXPECT_EQ(ran.Global("r", 7), 11);
  // Pointer arithmetic counts bytes: p + 1 is a misaligned word.
  EXPECT_EQ(ran.Global("r", 8), 21 << 24);
  // In memory a[0] and a[1] are the bytes 11 0 0 0 21 0 0 0. A word read two bytes on is 0 0 21 0,
  // which is 21 << 16 in little-endian order.
  EXPECT_EQ(ran.Global("r", 9), 21 << 16);  // *p++ moved p itself
}

TEST_F(CompilerTest, StringsAreStoredAndJoinedAtTheTop) {
  Ran ran = Run(R"(str s = "ab" + "cd"; str t; int w; int *p;
void main() { t = "xyz"; p = s; w = *p; }
)", {"s", "t", "w"});
  // The first four bytes of the joined string, 'a' (0x61) lowest, so both literals lie next to
  // each other with no zero between them.
  EXPECT_EQ(ran.Global("w"), 0x64636261);
  EXPECT_NE(ran.Global("t"), ran.Global("s"));
}

// Each argument gets its own decimal digit, so a swapped or lost argument changes the result:
// Weighted(1, 2, 4) is 421.
int32_t Weighted(int32_t* a) { return a[0] + a[1] * 10 + a[2] * 100; }
// Hands the script an integer under which Weighted is registered. The script keeps it in an int
// and calls through that variable.
int32_t WeightedAddress(int32_t*) { return static_cast<int32_t>(NativeFunctions::Instance().Register(&Weighted)); }
int32_t gSeen = 0;
// The script drops the result of this call, so gSeen is the evidence that it ran and got its
// argument.
int32_t Remember(int32_t* a) {
  gSeen = a[0];
  return 0;
}

TEST_F(CompilerTest, NativeCallsByNameAndThroughVariables) {
  // The names have to be registered before Run, since the compiler resolves calls by name.
  names.RegisterFunction("Weighted", &Weighted);
  names.RegisterFunction("WeightedAddress", &WeightedAddress);
  names.RegisterFunction("Remember", &Remember);
  Ran ran = Run(R"(int r[4]; int fp;
void main() {
  int k, lf;
  k = 4;
  r[0] = Weighted(1, 2, k);
  fp = WeightedAddress();
  r[1] = fp(3, k, 5);
  lf = fp;
  r[2] = lf(Weighted(1, 0, 0), 1, 1) + 1;
  Remember(k * 2);
  r[3] = Weighted(fib(6), fib(5), 0);
}
int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }
)", {"r:4"});
  // fp(3, 4, 5) is 3 + 40 + 500 = 543. The inner Weighted(1, 0, 0) is 1, so lf gives 111 and the
  // sum is 112. The last word joins fib(6) = 8 with fib(5) = 5 times ten.
  EXPECT_EQ(ran.globals.begin()->second, (std::vector<Word>{421, 543, 112, 8 + 50}));
  EXPECT_EQ(gSeen, 8);
}

// In-flight values survive a recursive call that runs the same instructions.
TEST_F(CompilerTest, RecursionKeepsValuesInFlight) {
  // In depth, n * 10 and the index n - 1 are needed again after the inner call has returned. If
  // the inner call overwrote them, a would not build up as 10, 20 + 10, 30 + 30, 40 + 60. In main,
  // the 1 has to outlast the whole of fib(10) = 55 to give 111.
  Ran ran = Run(R"(int r[3]; int a[4];
int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }
int depth(int n) { if (n == 0) return 0; a[n - 1] = n * 10 + depth(n - 1); return a[n - 1]; }
void main() { r[0] = fib(15); r[1] = 1 + fib(10) * 2; r[2] = depth(4); }
)", {"r:3", "a:4"});
  EXPECT_EQ(ran.globals[SjisFromUtf8("r")], (std::vector<Word>{610, 111, 40 + 30 + 20 + 10}));
  EXPECT_EQ(ran.globals[SjisFromUtf8("a")], (std::vector<Word>{10, 30, 60, 100}));
}

}  // namespace
}  // namespace tv::test
