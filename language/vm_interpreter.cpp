// The interpreter: the reference for what every instruction does.
#include <atomic>
#include <climits>
#include <utility>

#include "language/fused_shapes.h"
#include "language/native_functions.h"
#include "language/opcodes.h"
#include "language/vm_context.h"

#define TV_INLINE [[gnu::always_inline]] inline

namespace tv {

namespace {
// Unsigned, so that script arithmetic wraps at 32 bits instead of being undefined.
TV_INLINE uint32_t L(Addr a) { return static_cast<uint32_t>(LoadWord(a)); }
TV_INLINE void S(Addr a, uint32_t v) { StoreWord(a, static_cast<Word>(v)); }
// Sequential execution can step at most one instruction's length past the
// last word: the entries there end the run.
constexpr uint32_t kPastEnd = 4;
}  // namespace

// The state of one Interpret call. Its members stay in registers: every
// step is inlined into the handler that runs it.
struct VMContext::Machine {
  // What an instruction asks of the dispatcher: Next goes on behind it, Jump goes to `target` and
  // remembers it for this jump, Return goes to `target` without remembering, Stop ends in a fault,
  // Leave ends the run in order, and Changed means the opcode word no longer names the expected
  // instruction.
  enum class Step : uint8_t { Next, Jump, Return, Stop, Leave, Changed };

  Registers* const r;
  // References to the context's own volatile fields: the machine is lost when a fault jumps out,
  // and ClassifySignal reads the position and SP from there.
  volatile uint32_t& faultAt;
  volatile uint32_t& faultSp;
  volatile int& interpreting;  // the fault handler's: script memory is being touched
  const NativeFunctions& natives;
  const Addr start;
  const uint32_t length;
  // startSp is SP as the current instruction found it; a stop puts it back, so a failed
  // instruction leaves no trace in SP.
  Addr at, sp, startSp;
  Addr target = 0;                           // of a jump
  FaultKind kind = FaultKind::Stopped;       // of a stop
  uint32_t value = 0;
  int result = 0;                            // of a leave

  // Word n behind the opcode, as it stands: depending on the instruction it is a value, an address
  // or an offset.
  uint32_t Operand(int n) const { return L(at + 4 * n); }
  void Dest(int n, uint32_t v) const { S(Operand(n), v); }
  Step Stop(FaultKind k, uint32_t v) {
    kind = k;
    value = v;
    return Step::Stop;
  }
  Step Jump(Addr t) {
    target = t;
    return Step::Jump;
  }
  // Stores the IP at which a later Run would go on.
  Step Leave(int how, Addr next) {
    r->ip = static_cast<Word>(next);
    result = how;
    return Step::Leave;
  }

  template <Op op>
  TV_INLINE Step Exec();

  // Runs the instructions one after another, each only while its opcode word
  // still names it.
  template <Op op, Op... rest>
  TV_INLINE Step Run() {
    static_assert(sizeof...(rest) == 0 || op != Op::XALT);  // steps by a constant
    // A script can store into its own instructions, so the word is compared each time, also in the
    // middle of a fused shape. The instructions before it are complete by then, and `at` already
    // names this one.
    if (L(at) != Code(op)) return Step::Changed;
    startSp = sp;
    Step s = Exec<op>();
    // A jump, stop or leave abandons the rest of the shape, with `at` still on the instruction
    // that caused it.
    if (s != Step::Next) return s;
    at += 4 * WordsOf(op);
    if constexpr (sizeof...(rest) > 0) {
      // What can fault needs its position; a branch's words are the image's.
      if constexpr (!NeverFaults<rest...>()) faultAt = at;
      return Run<rest...>();
    }
    return Step::Next;
  }

  template <ShapeId id, size_t... k>
  TV_INLINE Step RunShape(std::index_sequence<k...>) {
    // Unfolds the shape's row of kFusedShapes into Run's argument list at compile time, so that no
    // loop over the row is left at run time.
    return Run<kFusedShapes[static_cast<size_t>(id)].ops[k]...>();
  }
  template <ShapeId id>
  TV_INLINE Step RunShape() {
    return RunShape<id>(std::make_index_sequence<kFusedShapes[static_cast<size_t>(id)].length>());
  }
  template <Op next, Op...>
  static constexpr bool NeverFaults() {
    return next == Op::IF || next == Op::JMP;
  }

  template <typename F>
  TV_INLINE Step Binary(F f) {
    // Both operands are read before the store, which may overwrite the operand words themselves.
    uint32_t x = Operand(1);
    uint32_t y = Operand(2);
    Dest(3, f(x, y));
    return Step::Next;
  }
};

template <Op op>
TV_INLINE VMContext::Machine::Step VMContext::Machine::Exec() {
  using enum Op;
  using I = int32_t;
  if constexpr (op == HALT) {
    return Leave(1, at + 4);
  } else if constexpr (op == RETURN || op == RETURNNUM) {
    // faultSp keeps the old SP while the word is read, so a fault here reports the stack as it was
    // before the pop.
    sp -= 4;
    uint32_t ra = L(sp);
    // Address 0 marks the outermost return: the run ends with 0, the word popped and IP behind
    // this instruction.
    if (ra == 0) return Leave(0, at + 4 * WordsOf(op));
    // Set before the target is checked, so a return to a bad address still leaves RET changed.
    if constexpr (op == RETURNNUM) r->ret = static_cast<Word>(Operand(1));
    faultSp = sp;
    target = ra;
    return Step::Return;  // to wherever the call was: nothing to remember
  } else if constexpr (op == MOVRETNUM) {
    Dest(1, static_cast<uint32_t>(r->ret));
  } else if constexpr (op == CALL) {
    // The store comes before SP moves: when it runs off the stack, SP is reported unchanged.
    // faultSp follows once the word is in place.
    S(sp, at + 4 * WordsOf(CALL));
    sp += 4;
    faultSp = sp;
    return Jump(Operand(1));
  } else if constexpr (op == CALLUF) {
    uint32_t id = Operand(1);
    BuiltinHandler handler = natives.Resolve(id);
    if (handler == nullptr) return Stop(FaultKind::BadNativeFunction, id);
    Addr args = Operand(2);
    // The native function may run a script on this same context, so the register word must be
    // current. SP is read back from it afterwards.
    r->sp = static_cast<Word>(sp);
    // With the flag off, OnFault does not take a memory fault in the native function itself for
    // the script's. The fence keeps the compiler from moving script accesses across the switch.
    interpreting = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    uint32_t v = static_cast<uint32_t>(handler(static_cast<int32_t*>(HostPtr(args))));
    interpreting = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // A script the native ran on this context moved the fault position.
    faultAt = at;
    faultSp = startSp;
    sp = static_cast<Addr>(r->sp);
    // Still under the old faultSp: if the result address is bad, SP is reported as the instruction
    // found it.
    Dest(3, v);
    faultSp = sp;
  } else if constexpr (op == JMP) {
    return Jump(Operand(1));
  } else if constexpr (op == XALT) {
    uint32_t index = Operand(1);
    // The index must name one of the targets before the list's end.
    for (uint32_t i = 0;; ++i) {
      Addr word = at + 8 + 4 * i;
      // The list may reach the end of the region without its end mark, so the offset is tested
      // before the word is read. With two targets, index 1 takes the word at +12, while index 2
      // meets the end mark at +16 and stops.
      if (word - start >= length || L(word) == kListEnd) return Stop(FaultKind::BadAltIndex, index);
      if (i == index) break;
    }
    target = L(at + 8 + 4 * index);
    return Step::Return;
  } else if constexpr (op == PUSH) {
    S(sp, Operand(1));
    sp += 4;
    faultSp = sp;
  } else if constexpr (op == PUSHM) {
    S(sp, L(Operand(1)));
    sp += 4;
    faultSp = sp;
  } else if constexpr (op == POPM) {
    sp -= 4;
    // faultSp moves only after the store, so when the destination cannot be written the word
    // counts as still on the stack.
    Dest(1, L(sp));
    faultSp = sp;
  } else if constexpr (op == ADDSP || op == SUBSP) {
    sp = op == ADDSP ? sp + Operand(1) : sp - Operand(1);
    // SP may stand exactly on stackHigh, which is a full stack. The value reported is the SP
    // reached, while the stop puts the old one back.
    if (sp < static_cast<Addr>(r->stackLow)) return Stop(FaultKind::StackUnderflow, sp);
    if (sp > static_cast<Addr>(r->stackHigh)) return Stop(FaultKind::StackOverflow, sp);
    faultSp = sp;
  } else if constexpr (op == ADD) {
    return Binary([](uint32_t x, uint32_t y) { return x + y; });
  } else if constexpr (op == SUB) {
    return Binary([](uint32_t x, uint32_t y) { return x - y; });
  } else if constexpr (op == MUL) {
    return Binary([](uint32_t x, uint32_t y) { return x * y; });
  } else if constexpr (op == DIV || op == MOD || op == MOD2) {
    auto x = static_cast<I>(Operand(1));
    auto y = static_cast<I>(Operand(2));
    // Tested by hand because OnFault does not take a SIGFPE in the interpreter for a script's
    // fault and would pass it on.
    if (y == 0) return Stop(FaultKind::DivideByZero, 0);
    if (x == INT_MIN && y == -1) return Stop(FaultKind::DivideOverflow, 0);
    I v = x / y;
    if constexpr (op != DIV) {
      v = x % y;
      // MOD keeps the dividend's sign, so -7 and 3 give -1; MOD2 adds the divisor to a negative
      // remainder and gives 2.
      if (op == MOD2 && v < 0) v = static_cast<I>(static_cast<uint32_t>(v) + static_cast<uint32_t>(y));
    }
    Dest(3, static_cast<uint32_t>(v));
  } else if constexpr (op == AND) {
    return Binary([](uint32_t x, uint32_t y) { return x & y; });
  } else if constexpr (op == OR) {
    return Binary([](uint32_t x, uint32_t y) { return x | y; });
  } else if constexpr (op == XOR) {
    return Binary([](uint32_t x, uint32_t y) { return x ^ y; });
  } else if constexpr (op == CPL) {
    Dest(2, ~Operand(1));
  } else if constexpr (op == NOT) {
    Dest(2, Operand(1) == 0 ? 1u : 0u);
  } else if constexpr (op == SHR) {
    // Keeps the sign and uses just the low five bits of the count: -8 shifted by 33 moves one
    // place and gives -4.
    return Binary([](uint32_t x, uint32_t y) { return static_cast<uint32_t>(static_cast<I>(x) >> (y & 31)); });
  } else if constexpr (op == SHL) {
    return Binary([](uint32_t x, uint32_t y) { return x << (y & 31); });
  } else if constexpr (op == INC || op == DEC) {
    Addr a = Operand(1);
    S(a, op == INC ? L(a) + 1 : L(a) - 1);
  } else if constexpr (op == INCS || op == DECS) {
    // Stack operands count back from SP, so an offset of 4 is the word pushed last.
    Addr a = sp - Operand(1);
    S(a, op == INCS ? L(a) + 1 : L(a) - 1);
  } else if constexpr (op == IF) {
    // Falls through when the condition is not 0, which lets a shape go on past an IF.
    if (Operand(1) == 0) return Jump(Operand(2));
  } else if constexpr (op == MOV) {
    Dest(2, Operand(1));
  } else if constexpr (op == MOVM) {
    Dest(2, L(Operand(1)));
  } else if constexpr (op == MOVMM) {
    // The second operand names a word that holds the destination, one more indirection than in
    // MOV.
    S(L(Operand(2)), Operand(1));
  } else if constexpr (op == MOVS) {
    S(sp - Operand(2), Operand(1));
  } else if constexpr (op == MOVSM) {
    Dest(2, L(sp - Operand(1)));
  } else if constexpr (op == MOVMS) {
    S(sp - Operand(2), L(Operand(1)));
  } else if constexpr (op == MOVSS) {
    S(sp - Operand(2), L(sp - Operand(1)));
  } else if constexpr (op == MOVMSM) {
    // The stack word is itself an address, and the value is loaded from there.
    Dest(2, L(L(sp - Operand(1))));
  } else if constexpr (op == MOVMMM) {
    Dest(2, L(L(Operand(1))));
  } else if constexpr (op == LEAS) {
    Dest(2, sp - Operand(1));
  } else if constexpr (op == CMPBE) {
    // Strictly less than, on signed values; CMPLE is the one that includes equality. For -1 and 0
    // the result is 1, where an unsigned test would give 0.
    return Binary([](uint32_t x, uint32_t y) { return static_cast<I>(x) < static_cast<I>(y) ? 1u : 0u; });
  } else if constexpr (op == CMPLE) {
    return Binary([](uint32_t x, uint32_t y) { return static_cast<I>(x) <= static_cast<I>(y) ? 1u : 0u; });
  } else if constexpr (op == CMPAB) {
    return Binary([](uint32_t x, uint32_t y) { return static_cast<I>(x) > static_cast<I>(y) ? 1u : 0u; });
  } else if constexpr (op == CMPME) {
    return Binary([](uint32_t x, uint32_t y) { return static_cast<I>(x) >= static_cast<I>(y) ? 1u : 0u; });
  } else if constexpr (op == CMPEQ) {
    return Binary([](uint32_t x, uint32_t y) { return x == y ? 1u : 0u; });
  } else if constexpr (op == CMPNE) {
    return Binary([](uint32_t x, uint32_t y) { return x != y ? 1u : 0u; });
  } else {
    // Depends on `op`, so it fires only for an opcode that reaches this branch.
    static_assert(op != op, "an opcode without a handler");
  }
  return Step::Next;
}

int VMContext::Interpret(ExecutableImage& image, volatile int& interpreting) {
  using enum Op;
  using Step = Machine::Step;
  // Handler addresses in the order of the handler numbers of fused_shapes.h,
  // then the two that are no instruction's.
#define TV_OP_LABEL(name, ...) &&op_##name,
#define TV_SHAPE_LABEL(name, ...) &&shape_##name,
#define TV_LOOP_LABEL(test) &&loop_##test,
  static const void* const kLabels[] = {TV_OPCODES(TV_OP_LABEL) TV_FUSED_SHAPES(TV_SHAPE_LABEL)
                                            TV_LOOP_TESTS(TV_LOOP_LABEL) &&not_start,
                                        &&out_of_code};
#undef TV_LOOP_LABEL
#undef TV_OP_LABEL
#undef TV_SHAPE_LABEL
  constexpr size_t kNotStart = std::size(kLabels) - 2;
  // Catches a list that gained an entry without its count, which would shift the handler numbers
  // behind it.
  static_assert(std::size(kLabels) == kOpcodeCount + kFusedShapeCount + kLoopCount + 2);
  const Addr start = image.Start();
  const uint32_t words = image.Length() / 4;
  std::vector<const void*>& entries = image.entries_;
  // On the image's first run handler numbers become label addresses, which can be taken only
  // inside this function. Later runs find the entries filled and skip this.
  if (entries.empty()) {
    entries.reserve(words + kPastEnd);
    for (uint16_t h : image.handlers_) entries.push_back(kLabels[h == kNoInstruction ? kNotStart : h]);
    // The extra entries lead to out_of_code, so running off the end finds a handler and dispatch
    // needs no bounds check.
    entries.resize(words + kPastEnd, kLabels[kNotStart + 1]);
    // A jump to the image's start is valid, whatever the word jumps.
    image.jumps_.assign(words, {start, entries[0]});
    image.handlers_ = {};
  }
  const void** const table = entries.data();  // a local: script stores cannot move it
  const void* const notStart = kLabels[kNotStart];
  // The entries of the word at `a`, found without a subtraction.
  const uintptr_t bias = reinterpret_cast<uintptr_t>(table) - 2 * uintptr_t(start);
  auto entry = [bias](Addr a) { return *reinterpret_cast<const void* const*>(bias + 2 * uintptr_t(a)); };
  static_assert(sizeof(ExecutableImage::JumpSeen) == 16);
  // These entries have 16 bytes, so the factor is 4: with the same start, address 0x100C has its
  // entry at byte 48.
  const uintptr_t jumpBias = reinterpret_cast<uintptr_t>(image.jumps_.data()) - 4 * uintptr_t(start);
  auto seen = [jumpBias](Addr a) -> ExecutableImage::JumpSeen& {
    return *reinterpret_cast<ExecutableImage::JumpSeen*>(jumpBias + 4 * uintptr_t(a));
  };

  Registers* const r = regs_;
  Machine m{r,     faultAt_, faultSp_, interpreting, NativeFunctions::Instance(), start, image.Length(),
            static_cast<Addr>(r->ip), static_cast<Addr>(r->sp), static_cast<Addr>(r->sp)};

// Every handler ends with its own copy of the dispatch, which keeps one
// indirect jump per handler for the branch predictor.
#define DISPATCH()           \
  do {                       \
    faultAt = m.at;          \
    goto* entry(m.at);       \
  } while (0)
// To a target that must start one of the image's instructions: the one
// this jump went to last time is known to.
#define STOP_REQUESTED()                                                         \
  do {                                                                           \
    if (stopRequest_.load(std::memory_order_relaxed)) {                          \
      m.Stop(FaultKind::Stopped, 0);                                             \
      goto stop;                                                                 \
    }                                                                            \
  } while (0)
// One comparison covers every bad offset. Offset 12 gives index 3; offset 6 gives 0x80000001,
// because its low bits are moved to the top; a target below the start wraps to a huge offset. A
// target inside an instruction is in range but finds notStart.
#define VALID_TARGET(e_)                                                         \
  do {                                                                           \
    const uint32_t off_ = m.target - start;                                      \
    const uint32_t index_ = (off_ >> 2) | (off_ << 30); /* misaligned: huge */   \
    e_ = index_ < words ? table[index_] : notStart;                              \
    if (e_ == notStart) {                                                        \
      m.Stop(FaultKind::BadJumpTarget, m.target);                                \
      goto stop;                                                                 \
    }                                                                            \
  } while (0)
// The stop request and the target are checked before m.at moves, so a failure is reported at the
// jumping instruction. The full check is made only when the target differs from the one this jump
// took last.
#define GO()                                                                     \
  do {                                                                           \
    STOP_REQUESTED();                                                            \
    ExecutableImage::JumpSeen& seen_ = seen(m.at);                               \
    if (seen_.target != m.target) [[unlikely]] {                                 \
      const void* e_;                                                            \
      VALID_TARGET(e_);                                                          \
      seen_ = {m.target, e_};                                                    \
    }                                                                            \
    m.at = m.target;                                                             \
    faultAt = m.at;                                                              \
    goto* seen_.entry;                                                           \
  } while (0)
// Returns and alternatives go to many places.
#define GO_ANYWHERE()                                                            \
  do {                                                                           \
    STOP_REQUESTED();                                                            \
    const void* e_;                                                              \
    VALID_TARGET(e_);                                                            \
    m.at = m.target;                                                             \
    faultAt = m.at;                                                              \
    goto* e_;                                                                    \
  } while (0)
// Serves a single opcode and a shape alike. When a shape ends early, m.at names the instruction
// that jumped, so GO files the target under that one and not under the shape's first.
#define HANDLER(label, ...)                  \
  label:                                     \
  switch (m.Run<__VA_ARGS__>()) {            \
    case Step::Next: DISPATCH();             \
    case Step::Jump: GO();                   \
    case Step::Return: GO_ANYWHERE();        \
    case Step::Stop: goto stop;              \
    case Step::Leave: goto leave;            \
    case Step::Changed: goto changed;        \
  }
// Into an inlined piece of a loop: to where its jump went before, to the
// piece's own handler (so the whole piece lies in the region). Once found,
// the target is kept: another jump there needs no check. The kept targets
// are tried first.
#define KNOWN(piece_) \
  if (m.target == piece_##_at) goto piece_##_in;
// Matches once GO has recorded the target for this jump and the handler there is the piece's own.
// Until then the jump leaves the loop through GO and runs on the ordinary handlers.
#define FOUND(label_, piece_)                                            \
  if (seen(m.at).target == m.target && seen(m.at).entry == &&label_) { \
    piece_##_at = m.target;                                              \
    goto piece_##_in;                                                    \
  }
// Jumps into a loop's pieces land here.
#define ENTER_PIECE(piece_) \
  piece_##_in:              \
  m.at = m.target;          \
  faultAt = m.at;
// The outcomes a loop piece does not treat specially; each user handles Jump itself.
#define PASS_ON()                     \
  case Step::Next: DISPATCH();        \
  case Step::Return: GO_ANYWHERE();   \
  case Step::Stop: goto stop;         \
  case Step::Leave: goto leave;       \
  case Step::Changed: goto changed;
// Outside 32 bits: matches no target until one is found valid.
#define NO_TARGET(test, piece) uint64_t test##_##piece##_at = ~uint64_t{0};
// Joins loop and piece into one name, so that each loop has its own labels and kept targets.
#define KNOWN_PIECE(test, piece) KNOWN(test##_##piece)
#define FOUND_PIECE(test, piece) FOUND(shape_##piece, test##_##piece)
#define LOOP_BODY(test, body)                                                    \
  ENTER_PIECE(test##_##body)                                                     \
  switch (m.RunShape<ShapeId::body>()) {                                         \
    case Step::Jump:                                                             \
      TV_LOOP_STEPS(KNOWN_PIECE, test)                                           \
      KNOWN(test##_Jump)                                                         \
      TV_LOOP_STEPS(FOUND_PIECE, test)                                           \
      FOUND(op_JMP, test##_Jump)                                                 \
      GO();                                                                      \
      PASS_ON()                                                                  \
  }
// The lone JMP between a body's IF and the step.
#define LOOP_JUMP(test)                                                          \
  ENTER_PIECE(test##_Jump)                                                       \
  switch (m.Run<Op::JMP>()) {                                                    \
    case Step::Jump:                                                             \
      TV_LOOP_STEPS(KNOWN_PIECE, test)                                           \
      TV_LOOP_STEPS(FOUND_PIECE, test)                                           \
      GO();                                                                      \
      PASS_ON()                                                                  \
  }
// The only way back: the one place a pass checks the stop request.
#define LOOP_STEP(test, step)                                                    \
  ENTER_PIECE(test##_##step)                                                     \
  switch (m.RunShape<ShapeId::step>()) {                                         \
    case Step::Jump:                                                             \
      if (m.target == loop_) {                                                   \
        STOP_REQUESTED();                                                        \
        m.at = loop_;                                                            \
        faultAt = m.at;                                                          \
        goto test##_test;                                                        \
      }                                                                          \
      GO();                                                                      \
      PASS_ON()                                                                  \
  }
// Runs a whole loop inside one handler: the test jumps into a body, the body to the lone JMP or a
// step, and the step back to the test, without the entry table. The kept targets start out
// matching nothing whenever the loop is entered through its label. Changed instructions are still
// noticed, since each piece compares its opcode words.
#define TV_LOOP_HANDLER(test)                                                    \
  loop_##test: {                                                                 \
    const Addr loop_ = m.at;                                                     \
    TV_LOOP_BODIES(NO_TARGET, test)                                              \
    NO_TARGET(test, Jump)                                                        \
    TV_LOOP_STEPS(NO_TARGET, test)                                               \
  test##_test:                                                                   \
    switch (m.RunShape<ShapeId::test>()) {                                       \
      case Step::Jump:                                                           \
        TV_LOOP_BODIES(KNOWN_PIECE, test)                                        \
        TV_LOOP_BODIES(FOUND_PIECE, test)                                        \
        GO();                                                                    \
        PASS_ON()                                                                \
    }                                                                            \
    TV_LOOP_BODIES(LOOP_BODY, test)                                              \
    LOOP_JUMP(test)                                                              \
    TV_LOOP_STEPS(LOOP_STEP, test)                                               \
  }
#define TV_OP_HANDLER(name, ...) HANDLER(op_##name, name)
#define TV_SHAPE_HANDLER(name, ...) HANDLER(shape_##name, __VA_ARGS__)

  volatile uint32_t& faultAt = faultAt_;
  faultSp_ = m.sp;
  // Set before the first script word is read, since a fault before that would not be taken for the
  // script's. The fence holds the compiler to that order.
  interpreting = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  DISPATCH();

  TV_OPCODES(TV_OP_HANDLER)
  TV_FUSED_SHAPES(TV_SHAPE_HANDLER)
  TV_LOOP_TESTS(TV_LOOP_HANDLER)

not_start:
changed: {
  // The word is not what its handler was chosen for: what it holds now runs.
  m.startSp = m.sp;
  faultAt = m.at;
  const uint32_t op = L(m.at);
  if (op >= kOpcodeCount) {
    m.Stop(FaultKind::InvalidOpcode, op);
    goto stop;
  }
  // The entry changes to the plain handler, so a fused one is not tried at this word again. An
  // entry that marks no instruction start stays, so that checked jumps to it go on being refused,
  // though running into the word in sequence is allowed.
  const void*& e = table[(m.at - start) / 4];
  if (e != notStart) e = kLabels[op];
  goto* kLabels[op];
}
out_of_code:
  m.startSp = m.sp;
  m.Stop(FaultKind::OutOfCode, m.at);
// IP and the fault both name the failing instruction, and SP goes back to what it was when that
// instruction began, as ClassifySignal arranges for signals.
stop:
  fault_ = {m.kind, m.at, m.value};
  r->ip = static_cast<Word>(m.at);
  m.sp = m.startSp;
  m.result = kFault;
// Leave or the stop above has already stored IP, so SP is what is left to publish. A signal's
// fault does not come this way: Run clears the flag and ClassifySignal writes SP.
leave:
  interpreting = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  r->sp = static_cast<Word>(m.sp);
  return m.result;

#undef DISPATCH
#undef GO
#undef GO_ANYWHERE
#undef STOP_REQUESTED
#undef VALID_TARGET
#undef HANDLER
#undef TV_OP_HANDLER
#undef TV_SHAPE_HANDLER
#undef KNOWN
#undef FOUND
#undef PASS_ON
#undef NO_TARGET
#undef ENTER_PIECE
#undef KNOWN_PIECE
#undef FOUND_PIECE
#undef LOOP_BODY
#undef LOOP_STEP
#undef LOOP_JUMP
#undef TV_LOOP_HANDLER
}

}  // namespace tv
