#include "language/vm_context.h"

#include <setjmp.h>
#include <signal.h>
#include <ucontext.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <mutex>
#include <new>

#include "language/instruction_walk.h"
#include "language/native_functions.h"
#include "language/native_translator.h"
#include "language/opcodes.h"

namespace tv {

// One active Run on this thread. The fault handler fills it and jumps back.
struct VMContext::RunGuard {
  sigjmp_buf env;
  RunGuard* outer = nullptr;
  volatile int interpreting = 0;  // the interpreter is touching script memory
  volatile int signal = 0;
  volatile uint64_t address = 0;  // what the faulting access named
  volatile uint64_t pc = 0;       // where translated code faulted
  volatile uint64_t rbx = 0;      // translated code's SP at the fault
  uint64_t regs[16] = {};         // rax..r15 at the fault in translated code
  uint32_t xmm[16] = {};          // and the low dwords of xmm0-15
};

namespace {

thread_local VMContext::RunGuard* tGuard = nullptr;
// Process-wide: a signal handler or watchdog does not know which context runs.
// Translated code tests a copy of the flag at a fixed script address.
std::atomic<bool> gStopRequest{false};
std::atomic<std::atomic<uint32_t>*> gStopWord{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free);
static_assert(sizeof(std::atomic<uint32_t>) == 4);

Addr StopWordAddress() {
  static const Addr word = [] {
    Addr a = ScriptMemory::Instance().Allocate(4);
    if (a == 0) {
      std::fputs("No script memory for the stop flag.\n", stderr);
      std::abort();
    }
    auto* w = new (HostPtr(a)) std::atomic<uint32_t>(0);
    gStopWord.store(w);
    // A request made while the word was being set up is not lost.
    if (gStopRequest.load()) w->store(1, std::memory_order_relaxed);
    return a;
  }();
  return word;
}
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction gPrevious[NSIG];
constexpr uint64_t kScriptReach = 0x100010000ull;  // 4 GiB and a word past it

void OnFault(int sig, siginfo_t* info, void* raw) {
  auto* uc = static_cast<ucontext_t*>(raw);
  auto pc = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
  auto address = reinterpret_cast<uint64_t>(info->si_addr);
  if (VMContext::RunGuard* g = tGuard) {
    ScriptMemory& memory = ScriptMemory::Instance();
    bool ours = false;
    if (NativeFunctions::Instance().InStubs(pc)) {
      // A trap stub: what is no function was called from translated code.
      auto ret = *reinterpret_cast<const uint64_t*>(uc->uc_mcontext.gregs[REG_RSP]);
      if (memory.IsCode(ret)) {
        pc = ret;
        ours = true;
      }
    } else if (memory.IsCode(pc)) {
      ours = true;
    } else if (g->interpreting && (sig == SIGSEGV || sig == SIGBUS)) {
      ours = address < kScriptReach;
    }
    if (ours) {
      g->signal = sig;
      g->address = address;
      g->pc = pc;
      g->rbx = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RBX]);
      static constexpr int kOrder[16] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                                         REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
      for (int r = 0; r < 16; ++r) g->regs[r] = static_cast<uint64_t>(uc->uc_mcontext.gregs[kOrder[r]]);
      if (uc->uc_mcontext.fpregs != nullptr) {
        for (int x = 0; x < 16; ++x) g->xmm[x] = uc->uc_mcontext.fpregs->_xmm[x].element[0];
      }
      siglongjmp(g->env, 1);
    }
  }
  // Not a script's fault: whoever handled it before, or the default end.
  const struct sigaction& prev = gPrevious[sig];
  if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction != nullptr) {
    prev.sa_sigaction(sig, info, raw);
    return;
  }
  if (!(prev.sa_flags & SA_SIGINFO) && prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
    prev.sa_handler(sig);
    return;
  }
  signal(sig, SIG_DFL);  // the faulting instruction runs again and ends the process as usual
}

// Translated code stops on request with ud1, and traps with ud2.
bool IsStopTrap(uint64_t pc) {
  if (!ScriptMemory::Instance().IsCode(pc)) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(pc));
  return bytes[0] == 0x0F && bytes[1] == 0xB9;
}

void InstallFaultHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    sigemptyset(&action.sa_mask);
    // No deferral: a handler that jumps back must leave the signal unblocked.
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    for (int sig : kSignals) sigaction(sig, &action, &gPrevious[sig]);
  });
}

}  // namespace

bool TranslatorAvailable() {
#if defined(__x86_64__)
  return true;
#else
  return false;
#endif
}

// ---------------------------------------------------------------------------

ExecutableImage::ExecutableImage(VMContext& context, Addr start, uint32_t length, Engine engine)
    : context_(context), start_(start), length_(length), engine_(engine), starts_((length / 4 + 63) / 64 + 1) {}

const NativeTranslator* ExecutableImage::TranslatorHolding(uint64_t pc) const {
  for (const NativeTranslator* t : {plain_.get(), translator_.get()}) {
    if (t != nullptr && pc >= t->Code() && pc < uint64_t(t->Code()) + t->Size()) return t;
  }
  return nullptr;
}

ExecutableImage::~ExecutableImage() {
  if (protected_) ScriptMemory::Instance().UnprotectInstructions(start_);
  auto& list = context_.images_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  context_.UpdateGuard();
}

// ---------------------------------------------------------------------------

VMContext::VMContext(Engine engine) : engine_(engine) {
  InstallFaultHandler();
  NativeFunctions::Instance();  // the stubs exist before any image names them
  StopWordAddress();
  Addr regs = ScriptMemory::Instance().Allocate(sizeof(Registers));
  if (regs == 0) {
    std::fputs("No script memory for the machine registers.\n", stderr);
    std::abort();
  }
  regs_ = static_cast<Registers*>(HostPtr(regs));
  if (TranslatorAvailable()) own_ = std::make_unique<NativeTranslator>(*this);
}

VMContext::~VMContext() {
  for (ExecutableImage* image : images_) {
    image->translator_.reset();
    image->plain_.reset();
  }
  ScriptMemory::Instance().Free(stack_);
  ScriptMemory::Instance().Free(ScriptMemory::ToAddr(regs_));
}

Addr VMContext::SetStackSize(uint32_t words) {
  ScriptMemory& memory = ScriptMemory::Instance();
  memory.Free(stack_);
  stack_ = words == 0 || words > (1u << 28) ? 0 : memory.AllocateStack(words * 4);
  regs_->stackLow = static_cast<Word>(stack_);
  regs_->stackHigh = static_cast<Word>(stack_ == 0 ? 0 : stack_ + words * 4);
  regs_->sp = static_cast<Word>(stack_);
  return stack_;
}

int VMContext::SetIP(Addr ip) {
  regs_->ip = static_cast<Word>(ip);
  return 0;
}

int VMContext::PushIP() {
  Addr sp = SP();
  if (stack_ == 0 || sp < StackBottom() || sp + 4 > StackTop()) return 1;
  StoreWord(sp, regs_->ip);
  regs_->sp = static_cast<Word>(sp + 4);
  return 0;
}

int VMContext::PopIP() {
  Addr sp = SP();
  if (stack_ == 0 || sp < StackBottom() + 4 || sp > StackTop()) return 1;
  regs_->sp = static_cast<Word>(sp - 4);
  regs_->ip = LoadWord(sp - 4);
  return 0;
}

int VMContext::PushZero() {
  Addr sp = SP();
  if (stack_ == 0 || sp < StackBottom() || sp + 4 > StackTop()) return 1;
  StoreWord(sp, 0);
  regs_->sp = static_cast<Word>(sp + 4);
  return 0;
}

std::unique_ptr<ExecutableImage> VMContext::Prepare(Addr start, uint32_t length, int* result) {
  return Prepare(start, length, engine_, result);
}

std::unique_ptr<ExecutableImage> VMContext::Prepare(Addr start, uint32_t length, Engine engine, int* result) {
  auto fail = [&] {
    if (result) *result = 1;
    return nullptr;
  };
  if (!ScriptMemory::Instance().IsWritable(start, length)) return fail();
  std::unique_ptr<ExecutableImage> image(new ExecutableImage(*this, start, length, engine));
  bool ok = WalkInstructions(start, length, [&](Addr at, uint32_t, uint32_t, uint32_t) {
    uint32_t word = (at - start) / 4;
    image->starts_[word / 64] |= uint64_t(1) << (word % 64);
  });
  if (!ok) return fail();
  if (engine == Engine::Translator) {
    if (!TranslatorAvailable()) return fail();
    image->translator_ = std::make_unique<NativeTranslator>(*this);
    if (image->translator_->Build(start, length) != 0) return fail();
  }
  images_.push_back(image.get());
  UpdateGuard();
  ScriptMemory::Instance().ProtectInstructions(start, length);
  image->protected_ = true;
  if (result) *result = 0;
  return image;
}

ExecutableImage* VMContext::ImageAt(Addr ip) const {
  for (auto it = images_.rbegin(); it != images_.rend(); ++it)
    if ((*it)->Contains(ip)) return *it;
  return nullptr;
}

void VMContext::UpdateGuard() {
  uint64_t low = UINT32_MAX, high = 0;
  for (const ExecutableImage* image : images_) {
    low = std::min<uint64_t>(low, image->Start());
    high = std::max<uint64_t>(high, uint64_t(image->Start()) + image->Length());
  }
  regs_->guardLow = static_cast<Word>(high > low ? low : 0);
  regs_->guardSpan = static_cast<Word>(high > low ? high - low + 3 : 0);
}

// A computed store landed near some image's instructions. When it changed
// one, what optimized code took as constant may be stale: every live image
// goes on with plain code, since plain stores are not checked.
bool VMContext::Deoptimize() {
  const Addr at = static_cast<Addr>(regs_->patchedAt);
  bool hit = false;
  for (const ExecutableImage* image : images_) {
    hit |= uint64_t(at) + 4 > image->Start() && at < uint64_t(image->Start()) + image->Length();
  }
  if (!hit) return true;
  for (ExecutableImage* image : images_) {
    if (image->plain_ || !image->translator_) continue;
    auto plain = std::make_unique<NativeTranslator>(*this);
    if (plain->Rebuild(*image->translator_) != 0) return false;
    image->plain_ = std::move(plain);
  }
  return true;
}

void VMContext::RequestStop() {
  gStopRequest.store(true, std::memory_order_relaxed);
  if (std::atomic<uint32_t>* w = gStopWord.load()) w->store(1, std::memory_order_relaxed);
}
void VMContext::ClearStopRequest() {
  gStopRequest.store(false, std::memory_order_relaxed);
  if (std::atomic<uint32_t>* w = gStopWord.load()) w->store(0, std::memory_order_relaxed);
}
Addr VMContext::StopFlagAddress() { return StopWordAddress(); }
bool VMContext::StopRequested() { return gStopRequest.load(std::memory_order_relaxed); }

int VMContext::Run() {
  fault_ = {};
  const Addr ip = IP();
  ExecutableImage* const image = ImageAt(ip);
  if (image == nullptr) {
    fault_ = {FaultKind::NoImage, ip, ip};
    return kFault;
  }
  if (!image->IsInstruction(ip)) {
    fault_ = {FaultKind::BadJumpTarget, ip, ip};
    return kFault;
  }
  RunGuard guard;
  guard.outer = tGuard;
  tGuard = &guard;
  int result;
  if (sigsetjmp(guard.env, 0) == 0) {
    result = image->engine() == Engine::Translator ? RunNative(*image) : Interpret(*image, guard);
  } else {
    guard.interpreting = 0;
    fault_ = ClassifySignal(*image, guard);
    regs_->ip = static_cast<Word>(fault_.instruction);
    result = kFault;
  }
  tGuard = guard.outer;
  return result;
}

int VMContext::RunNative(ExecutableImage& image) {
  using Entry = int (*)(uint64_t nativeTarget, uint64_t resume);
  auto entry = reinterpret_cast<Entry>(static_cast<uintptr_t>(own_->Code()));
  while (true) {
    const NativeTranslator* t = image.translator();
    const uint64_t target = t->NativeAddressOf(IP());
    int result = t->Prologue() != 0 ? entry(t->Prologue(), target) : entry(target, 0);
    if (result == NativeTranslator::kStopped) {
      fault_ = {FaultKind::Stopped, IP(), 0};
      return kFault;
    }
    if (result == NativeTranslator::kBadReturn) {
      // As the interpreter leaves it: SP before the pop, RET as set.
      regs_->sp = static_cast<Word>(SP() + 4);
      fault_ = {FaultKind::BadJumpTarget, IP(), static_cast<uint32_t>(LoadWord(SP() - 4))};
      return kFault;
    }
    if (result != NativeTranslator::kDeoptimize) return result;
    if (!Deoptimize()) {
      fault_ = {FaultKind::InvalidOpcode, IP(), 0};
      return kFault;
    }
  }
}

VMFault VMContext::ClassifySignal(const ExecutableImage& image, const RunGuard& guard) {
  const NativeTranslator* translator = image.TranslatorHolding(guard.pc);
  VMFault f;
  uint32_t op;
  Addr sp;
  auto word = [](Addr a) -> uint32_t {
    return ScriptMemory::Instance().IsReadable(a, 4) ? static_cast<uint32_t>(LoadWord(a)) : 0;
  };
  // After a fault SP is what it was when the faulting instruction began, in
  // both engines; `sp` is the value the instruction had reached.
  if (image.engine() == Engine::Translator) {
    if (translator == nullptr) translator = image.translator();
    f.instruction = translator->InstructionAt(guard.pc).value_or(image.Start());
    op = translator->OpcodeAt(f.instruction);
    // What a loop kept in registers is the script's memory as of the fault.
    translator->WriteOutHomes(f.instruction, guard.regs, guard.xmm);
    translator->WriteOutImageHomes(guard.pc, guard.regs);
    sp = static_cast<Addr>(guard.rbx);
    Addr before = sp;
    if (guard.signal == SIGILL && IsStopTrap(guard.pc)) {
      regs_->sp = static_cast<Word>(sp);
      f.kind = FaultKind::Stopped;
      return f;
    }
    switch (static_cast<Op>(op)) {
      case Op::RETURN: case Op::RETURNNUM: case Op::POPM: before = sp + 4; break;
      case Op::CALL: if (guard.signal == SIGILL) before = sp - 4; break;
      case Op::ADDSP: if (guard.signal == SIGILL) before = sp - word(f.instruction + 4); break;
      case Op::SUBSP: if (guard.signal == SIGILL) before = sp + word(f.instruction + 4); break;
      default: break;
    }
    regs_->sp = static_cast<Word>(before);
  } else {
    uint64_t at = interpreting_;
    f.instruction = static_cast<Addr>(at);
    op = word(f.instruction);
    sp = static_cast<Addr>(at >> 32);
    regs_->sp = static_cast<Word>(sp);
  }
  const uint64_t address = guard.address;
  const uint64_t page = ScriptMemory::kPageSize;
  switch (guard.signal) {
    case SIGSEGV:
    case SIGBUS:
      if (stack_ != 0 && address < StackBottom() && address + page >= StackBottom()) {
        f.kind = FaultKind::StackUnderflow;
      } else if (stack_ != 0 && address >= StackTop() && address < StackTop() + page) {
        f.kind = FaultKind::StackOverflow;
      } else {
        f.kind = FaultKind::BadAccess;
      }
      f.value = static_cast<uint32_t>(address);
      return f;
    case SIGFPE:
      f.kind = word(f.instruction + 8) == 0 ? FaultKind::DivideByZero : FaultKind::DivideOverflow;
      return f;
    default:
      break;
  }
  // A trap of translated code: the instruction tells which check failed.
  if (f.instruction == image.Start() + image.Length()) {
    f.kind = FaultKind::OutOfCode;
    return f;
  }
  switch (static_cast<Op>(op)) {
    case Op::CALLUF:
      f.kind = FaultKind::BadNativeFunction;
      f.value = word(f.instruction + 4);
      break;
    case Op::ADDSP:
    case Op::SUBSP:
      f.kind = sp < StackBottom() ? FaultKind::StackUnderflow : FaultKind::StackOverflow;
      f.value = sp;
      break;
    case Op::XALT: {
      uint32_t index = word(f.instruction + 4);
      if (index >= translator->AltTargetCount(f.instruction)) {
        f.kind = FaultKind::BadAltIndex;
        f.value = index;
      } else {
        f.kind = FaultKind::BadJumpTarget;
        f.value = word(f.instruction + 8 + 4 * index);
      }
      break;
    }
    case Op::RETURN:
    case Op::RETURNNUM:
      f.kind = FaultKind::BadJumpTarget;
      f.value = word(sp);
      break;
    case Op::IF:
      f.kind = FaultKind::BadJumpTarget;
      f.value = word(f.instruction + 8);
      break;
    default:
      f.kind = FaultKind::BadJumpTarget;
      f.value = word(f.instruction + 4);
      break;
  }
  return f;
}

// ---------------------------------------------------------------------------
// The interpreter: the reference for what every instruction does.

int VMContext::Interpret(const ExecutableImage& image, RunGuard& guard) {
#define TV_OP_LABEL(name, ...) &&op_##name,
  static const void* const kLabels[] = {TV_OPCODES(TV_OP_LABEL)};
#undef TV_OP_LABEL

  Registers* const r = regs_;
  const NativeFunctions& natives = NativeFunctions::Instance();
  const Addr start = image.Start();
  const uint32_t length = image.Length();
  Addr sp = static_cast<Addr>(r->sp);
  Addr at = static_cast<Addr>(r->ip);
  Addr startSp = sp;
  uint32_t op = 0;

  auto L = [](Addr a) -> uint32_t { return static_cast<uint32_t>(LoadWord(a)); };
  auto S = [](Addr a, uint32_t v) { StoreWord(a, static_cast<Word>(v)); };
  // The exits are labels, not lambdas: a lambda holding `at` and `sp` by
  // reference keeps them in memory, reloaded after every script store.
  int result = 0;
  FaultKind stopKind = FaultKind::Stopped;
  uint32_t stopValue = 0;
#define LEAVE(value) \
  do {               \
    result = (value); \
    goto leave;      \
  } while (0)
#define STOP(kind, value) \
  do {                    \
    stopKind = (kind);    \
    stopValue = (value);  \
    goto stop;            \
  } while (0)

// Each handler steps over its own instruction by a constant and ends with its
// own copy of the dispatch: the next opcode's address never waits for a load.
#define DISPATCH()                                                             \
  do {                                                                         \
    if (at - start >= length) STOP(FaultKind::OutOfCode, at);          \
    DISPATCH_INSIDE();                                                         \
  } while (0)
// For a target already known to start an instruction of the image.
#define DISPATCH_INSIDE()                                                      \
  do {                                                                         \
    startSp = sp;                                                              \
    interpreting_ = (uint64_t(sp) << 32) | at;                                 \
    op = L(at);                                                                \
    if (op >= kOpcodeCount) STOP(FaultKind::InvalidOpcode, op);        \
    goto* kLabels[op];                                                         \
  } while (0)
#define NEXT(name)                          \
  do {                                      \
    at += 4 * WordsOf(Op::name);            \
    DISPATCH();                             \
  } while (0)
#define OPND(n) L(at + 4 * (n))
#define DEST(n, v) S(OPND(n), (v))
#define GO(target)                                                                \
  do {                                                                            \
    Addr t_ = (target);                                                           \
    if (gStopRequest.load(std::memory_order_relaxed)) STOP(FaultKind::Stopped, 0); \
    if (!image.IsInstruction(t_)) STOP(FaultKind::BadJumpTarget, t_);      \
    at = t_;                                                                      \
    DISPATCH_INSIDE();                                                            \
  } while (0)
#define BINARY(name, expr)    \
  {                           \
    uint32_t x = OPND(1);     \
    uint32_t y = OPND(2);     \
    DEST(3, (expr));          \
    NEXT(name);               \
  }

  guard.interpreting = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  DISPATCH();

op_HALT:
  r->ip = static_cast<Word>(at + 4);
  LEAVE(1);
op_RETURN:
op_RETURNNUM: {
  sp -= 4;
  uint32_t ra = L(sp);
  if (ra == 0) {
    r->ip = static_cast<Word>(at + 4 * WordsOf(static_cast<Op>(op)));
    LEAVE(0);
  }
  if (op == Code(Op::RETURNNUM)) r->ret = static_cast<Word>(OPND(1));
  GO(ra);
}
op_MOVRETNUM:
  DEST(1, static_cast<uint32_t>(r->ret));
  NEXT(MOVRETNUM);
op_CALL:
  S(sp, at + 4 * WordsOf(Op::CALL));
  sp += 4;
  GO(OPND(1));
op_CALLUF: {
  uint32_t id = OPND(1);
  BuiltinHandler handler = natives.Resolve(id);
  if (handler == nullptr) STOP(FaultKind::BadNativeFunction, id);
  Addr args = OPND(2);
  r->sp = static_cast<Word>(sp);
  guard.interpreting = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  uint32_t value = static_cast<uint32_t>(handler(static_cast<int32_t*>(HostPtr(args))));
  guard.interpreting = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  sp = static_cast<Addr>(r->sp);
  DEST(3, value);
  NEXT(CALLUF);
}
op_JMP:
  GO(OPND(1));
op_XALT: {
  uint32_t index = OPND(1);
  // The index must name one of the targets before the list's end.
  for (uint32_t i = 0;; ++i) {
    Addr word = at + 8 + 4 * i;
    if (word - start >= length || L(word) == kListEnd) STOP(FaultKind::BadAltIndex, index);
    if (i == index) break;
  }
  GO(L(at + 8 + 4 * index));
}
op_PUSH:
  S(sp, OPND(1));
  sp += 4;
  NEXT(PUSH);
op_PUSHM:
  S(sp, L(OPND(1)));
  sp += 4;
  NEXT(PUSHM);
op_POPM:
  sp -= 4;
  DEST(1, L(sp));
  NEXT(POPM);
op_ADDSP:
op_SUBSP: {
  sp = op == Code(Op::ADDSP) ? sp + OPND(1) : sp - OPND(1);
  if (sp < static_cast<Addr>(r->stackLow)) STOP(FaultKind::StackUnderflow, sp);
  if (sp > static_cast<Addr>(r->stackHigh)) STOP(FaultKind::StackOverflow, sp);
  NEXT(ADDSP);
}
op_ADD:
  BINARY(ADD, x + y)
op_SUB:
  BINARY(SUB, x - y)
op_MUL:
  BINARY(MUL, x * y)
op_DIV:
op_MOD:
op_MOD2: {
  auto x = static_cast<int32_t>(OPND(1));
  auto y = static_cast<int32_t>(OPND(2));
  if (y == 0) STOP(FaultKind::DivideByZero, 0);
  if (x == INT_MIN && y == -1) STOP(FaultKind::DivideOverflow, 0);
  int32_t v = x / y;
  if (op != Code(Op::DIV)) {
    v = x % y;
    if (op == Code(Op::MOD2) && v < 0) v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(y));
  }
  DEST(3, static_cast<uint32_t>(v));
  NEXT(DIV);
}
op_AND:
  BINARY(AND, x & y)
op_OR:
  BINARY(OR, x | y)
op_XOR:
  BINARY(XOR, x ^ y)
op_CPL:
  DEST(2, ~OPND(1));
  NEXT(CPL);
op_NOT:
  DEST(2, OPND(1) == 0 ? 1u : 0u);
  NEXT(NOT);
op_SHR:
  BINARY(SHR, static_cast<uint32_t>(static_cast<int32_t>(x) >> (y & 31)))
op_SHL:
  BINARY(SHL, x << (y & 31))
op_INC: {
  Addr a = OPND(1);
  S(a, L(a) + 1);
  NEXT(INC);
}
op_DEC: {
  Addr a = OPND(1);
  S(a, L(a) - 1);
  NEXT(DEC);
}
op_INCS: {
  Addr a = sp - OPND(1);
  S(a, L(a) + 1);
  NEXT(INCS);
}
op_DECS: {
  Addr a = sp - OPND(1);
  S(a, L(a) - 1);
  NEXT(DECS);
}
op_IF:
  if (OPND(1) == 0) GO(OPND(2));
  NEXT(IF);
op_MOV:
  DEST(2, OPND(1));
  NEXT(MOV);
op_MOVM:
  DEST(2, L(OPND(1)));
  NEXT(MOVM);
op_MOVMM:
  S(L(OPND(2)), OPND(1));
  NEXT(MOVMM);
op_MOVS:
  S(sp - OPND(2), OPND(1));
  NEXT(MOVS);
op_MOVSM:
  DEST(2, L(sp - OPND(1)));
  NEXT(MOVSM);
op_MOVMS:
  S(sp - OPND(2), L(OPND(1)));
  NEXT(MOVMS);
op_MOVSS:
  S(sp - OPND(2), L(sp - OPND(1)));
  NEXT(MOVSS);
op_MOVMSM:
  DEST(2, L(L(sp - OPND(1))));
  NEXT(MOVMSM);
op_MOVMMM:
  DEST(2, L(L(OPND(1))));
  NEXT(MOVMMM);
op_LEAS:
  DEST(2, sp - OPND(1));
  NEXT(LEAS);
op_CMPBE:
  BINARY(CMPBE, static_cast<int32_t>(x) < static_cast<int32_t>(y) ? 1u : 0u)
op_CMPLE:
  BINARY(CMPLE, static_cast<int32_t>(x) <= static_cast<int32_t>(y) ? 1u : 0u)
op_CMPAB:
  BINARY(CMPAB, static_cast<int32_t>(x) > static_cast<int32_t>(y) ? 1u : 0u)
op_CMPME:
  BINARY(CMPME, static_cast<int32_t>(x) >= static_cast<int32_t>(y) ? 1u : 0u)
op_CMPEQ:
  BINARY(CMPEQ, x == y ? 1u : 0u)
op_CMPNE:
  BINARY(CMPNE, x != y ? 1u : 0u)

stop:
  fault_ = {stopKind, at, stopValue};
  r->ip = static_cast<Word>(at);
  sp = startSp;
  result = kFault;
leave:
  guard.interpreting = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  r->sp = static_cast<Word>(sp);
  return result;

#undef LEAVE
#undef STOP
#undef OPND
#undef DEST
#undef GO
#undef BINARY
#undef NEXT
#undef DISPATCH
#undef DISPATCH_INSIDE
}

}  // namespace tv
