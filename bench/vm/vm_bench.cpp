// The two engines on the same images, as instructions per second.
#include <benchmark/benchmark.h>

#include "tests/support/machine.h"

namespace tv::test {
namespace {

// sum += i * 3 for i = n .. 1: ten instructions per iteration.
Assembler LoopProgram(int32_t n, uint64_t* executed) {
  Assembler a;
  Label sum = a.NewLabel(), i = a.NewLabel(), top = a.NewLabel(), out = a.NewLabel();
  Label add = a.NewLabel(), mul = a.NewLabel(), store = a.NewLabel();
  a.Emit(Op::MOV, {Imm(n), Ref(i)});
  a.Emit(Op::MOV, {Imm(0), Ref(sum)});
  a.Bind(top);
  // Values travel by patching operands: each result is written over an Imm(0) placeholder in a
  // later instruction, so the writer must run before the instruction it fills. With sum 0 and i 5,
  // MUL becomes 5 * 3 and ADD becomes 0 + 15.
  a.Emit(Op::MOVM, {Ref(sum), OperandOf(add, 1)});
  a.Emit(Op::MOVM, {Ref(i), OperandOf(mul, 1)});
  a.Bind(mul);
  a.Emit(Op::MUL, {Imm(0), Imm(3), OperandOf(add, 2)});
  a.Bind(add);
  a.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(store, 1)});
  a.Bind(store);
  a.Emit(Op::MOV, {Imm(0), Ref(sum)});
  // Five instructions above plus those of CountDown make up the ten counted per pass; the count
  // below drops one for the last pass and adds one for RETURN.
  CountDown(a, Ref(i), top, out);
  a.Bind(out);
  a.Emit(Op::RETURN);
  // The two data cells lie past RETURN, so control does not run into them.
  a.Bind(sum);
  a.Raw(Imm(0));
  a.Bind(i);
  a.Raw(Imm(0));
  *executed = 2 + 10ull * n - 1 + 1;
  return a;
}

// fib(n) by recursion, the argument on the stack and one local.
Assembler FibProgram(int32_t n, uint64_t* executed) {
  Assembler a;
  Label fib = a.NewLabel(), result = a.NewLabel(), recurse = a.NewLabel();
  Label cmp = a.NewLabel(), branch = a.NewLabel(), ret = a.NewLabel(), sub1 = a.NewLabel(), push1 = a.NewLabel();
  Label sub2 = a.NewLabel(), push2 = a.NewLabel(), add = a.NewLabel(), keep = a.NewLabel(), ret2 = a.NewLabel();
  a.Emit(Op::PUSH, {Imm(n)});
  a.Emit(Op::CALL, {Ref(fib)});
  a.Emit(Op::SUBSP, {Imm(4)});
  a.Emit(Op::MOVRETNUM, {Ref(result)});
  a.Emit(Op::RETURN);
  // Frame: local r at 0 (distance 4), argument n at distance 4 + 4 + 4 = 12.
  a.Bind(fib);
  a.Emit(Op::ADDSP, {Imm(4)});
  a.Emit(Op::MOVSM, {Imm(12), OperandOf(cmp, 1)});
  a.Bind(cmp);
  a.Emit(Op::CMPBE, {Imm(0), Imm(2), OperandOf(branch, 1)});
  a.Bind(branch);
  a.Emit(Op::IF, {Imm(0), Ref(recurse)});
  // n is fetched before SUBSP because distances count from the stack top; popping the local first
  // would make 12 the wrong distance. n itself is the result here: fib(0) = 0, fib(1) = 1.
  a.Emit(Op::MOVSM, {Imm(12), OperandOf(ret, 1)});
  a.Emit(Op::SUBSP, {Imm(4)});
  a.Bind(ret);
  a.Emit(Op::RETURNNUM, {Imm(0)});
  a.Bind(recurse);
  a.Emit(Op::MOVSM, {Imm(12), OperandOf(sub1, 1)});
  a.Bind(sub1);
  a.Emit(Op::SUB, {Imm(0), Imm(1), OperandOf(push1, 1)});
  a.Bind(push1);
  a.Emit(Op::PUSH, {Imm(0)});
  a.Emit(Op::CALL, {Ref(fib)});
  // The caller drops the argument it pushed, which makes distances 4 and 12 valid again.
  a.Emit(Op::SUBSP, {Imm(4)});
  a.Emit(Op::MOVRETNUM, {OperandOf(keep, 1)});
  a.Bind(keep);
  // fib(n-1) must wait in the stack local: the second call runs this same code and overwrites its
  // patched operands. For the same reason the operands of add are filled only after that call.
  a.Emit(Op::MOVS, {Imm(0), Imm(4)});
  a.Emit(Op::MOVSM, {Imm(12), OperandOf(sub2, 1)});
  a.Bind(sub2);
  a.Emit(Op::SUB, {Imm(0), Imm(2), OperandOf(push2, 1)});
  a.Bind(push2);
  a.Emit(Op::PUSH, {Imm(0)});
  a.Emit(Op::CALL, {Ref(fib)});
  a.Emit(Op::SUBSP, {Imm(4)});
  a.Emit(Op::MOVSM, {Imm(4), OperandOf(add, 1)});
  a.Emit(Op::MOVRETNUM, {OperandOf(add, 2)});
  a.Bind(add);
  a.Emit(Op::ADD, {Imm(0), Imm(0), OperandOf(ret2, 1)});
  a.Emit(Op::SUBSP, {Imm(4)});
  a.Bind(ret2);
  a.Emit(Op::RETURNNUM, {Imm(0)});
  a.Bind(result);
  a.Raw(Imm(0));
  // Calls of fib(n): c(n) = 1 + c(n-1) + c(n-2); leaves run 7, inner calls 21.
  uint64_t leaves = 0, inner = 0;
  // Each entry holds {leaf calls, inner calls} for k, and n must not be negative. For n = 3 that
  // is {3, 2}, so 5 + 7 * 3 + 21 * 2 = 68 instructions, the 5 being the code before fib.
  std::vector<std::pair<uint64_t, uint64_t>> memo(static_cast<size_t>(n) + 1);
  for (int k = 0; k <= n; ++k) {
    if (k < 2) memo[k] = {1, 0};
    else memo[k] = {memo[k - 1].first + memo[k - 2].first, memo[k - 1].second + memo[k - 2].second + 1};
  }
  leaves = memo[n].first;
  inner = memo[n].second;
  *executed = 5 + 7 * leaves + 21 * inner;
  return a;
}

template <Assembler (*Make)(int32_t, uint64_t*)>
void Run(benchmark::State& state, Engine engine, int32_t n) {
  if (engine == Engine::Translator && !TranslatorAvailable()) {
    state.SkipWithError("no translator on this host");
    return;
  }
  uint64_t executed = 0;
  Assembler program = Make(n, &executed);
  Machine m;
  uint64_t total = 0;
  for (auto _ : state) {
    // Loading stays outside the timed part, so the rate covers execution only.
    state.PauseTiming();
    m.Load(program, engine);
    state.ResumeTiming();
    benchmark::DoNotOptimize(m.ctx.Run());
    // The count comes from the builder's formula, not from the engine, so a change to a program's
    // instructions needs the same change in its formula.
    total += executed;
  }
  state.counters["insn/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}

void BM_Loop(benchmark::State& s, Engine e) { Run<LoopProgram>(s, e, 1000000); }
// fib(24) makes 75025 leaf and 75024 inner calls, 2100684 instructions a run.
void BM_Fib(benchmark::State& s, Engine e) { Run<FibProgram>(s, e, 24); }

BENCHMARK_CAPTURE(BM_Loop, Interpreter, Engine::Interpreter)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Loop, Translator, Engine::Translator)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fib, Interpreter, Engine::Interpreter)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fib, Translator, Engine::Translator)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tv::test

BENCHMARK_MAIN();
