/*
 * Carries the state a script runs on, from loading an image to reporting how its run ended.
 * Prepare checks a region's instructions and makes it runnable; Run finds the image that holds IP
 * and hands it to the interpreter or to its native code. A fault raised by the script reaches
 * OnFault, which records it in the thread's innermost RunGuard and jumps back into Run, where
 * ClassifySignal turns it into a VMFault. The stop request and the signal handlers are shared by
 * the whole process, while a guard belongs to one thread.
 */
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

#include "language/fused_shapes.h"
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

// Innermost active Run of this thread; while it is null, a fault goes straight to the earlier
// handler.
thread_local VMContext::RunGuard* tGuard = nullptr;
// Translated code tests a copy of the stop request at a fixed script address.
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
    if (VMContext::StopRequested()) w->store(1, std::memory_order_relaxed);
    return a;
  }();
  return word;
}
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction gPrevious[NSIG];
constexpr uint64_t kScriptReach = 0x100010000ull;  // 4 GiB and a word past it

// Decides whether the fault is a script's. Translated code is known by its pc, the interpreter by
// its flag and an address within script reach. SIGFPE and SIGILL are not claimed for the
// interpreter, which checks divisors and opcodes itself.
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
        // The stub was entered by a call, so the top of the native stack is the return address.
        // Taking it as pc puts the fault on the calling instruction instead of the stub.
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
      // kOrder follows the register numbers of x86-64 instruction encoding, where rsp is 4 and rbp
      // is 5; the context numbers them differently.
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
  // Once per process: a second installation would save OnFault as its own predecessor, and a fault
  // it passes on would call itself without end.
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

// Searches both translations, as an outer Run may still be inside the optimized code when a nested
// one has switched the image to plain code.
const NativeTranslator* ExecutableImage::TranslatorHolding(uint64_t pc) const {
  for (const NativeTranslator* t : {plain_.get(), translator_.get()}) {
    if (t != nullptr && pc >= t->Code() && pc < uint64_t(t->Code()) + t->Size()) return t;
  }
  return nullptr;
}

// Also runs for an image whose Prepare failed. That one is neither protected nor listed, so these
// steps change nothing.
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

// The limit of 2^28 words keeps the byte size at 1 GiB, well inside 32 bits. For 0 words, too many
// words or a failed allocation the bounds and SP all become 0, and the push and pop methods then
// refuse.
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

// The stack grows upward and SP names the next free word: with the bottom at 0x1000, the first
// push stores there and leaves SP at 0x1004. SP equal to the top means a full stack.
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

// The walk must come first, since the translator replaces the opcode words it reads. The image
// joins the context only after each step has worked, and the region is closed to writes last, when
// the translator is done with it.
std::unique_ptr<ExecutableImage> VMContext::Prepare(Addr start, uint32_t length, Engine engine, int* result) {
  auto fail = [&] {
    if (result) *result = 1;
    return nullptr;
  };
  if (!ScriptMemory::Instance().IsWritable(start, length)) return fail();
  std::unique_ptr<ExecutableImage> image(new ExecutableImage(*this, start, length, engine));
  std::vector<Addr> starts;
  std::vector<uint32_t> ops;
  bool ok = WalkInstructions(start, length, [&](Addr at, uint32_t op, uint32_t, uint32_t) {
    uint32_t word = (at - start) / 4;
    // One bit per word: an instruction at offset 268 is word 67, so it sets bit 3 of starts_[1],
    // which is where IsInstruction looks.
    image->starts_[word / 64] |= uint64_t(1) << (word % 64);
    starts.push_back(at);
    ops.push_back(op);
  });
  if (!ok) return fail();
  if (engine == Engine::Interpreter) {
    image->handlers_ = ChooseHandlers(start, length, starts, ops, [](Addr a) { return static_cast<uint32_t>(LoadWord(a)); });
  }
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

// Newest first: where regions overlap, the image prepared last wins.
ExecutableImage* VMContext::ImageAt(Addr ip) const {
  for (auto it = images_.rbegin(); it != images_.rend(); ++it)
    if ((*it)->Contains(ip)) return *it;
  return nullptr;
}

// The extra 3 counts stores that begin just before the lowest image. For one image at 0x1000 with
// 0x20 bytes, a 4-byte store touches it from 0x0FFD to 0x101F, which is 0x23 addresses. Without
// images the span is 0.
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
    // The guard span also covers gaps between images, so the exact test is made here.
    hit |= uint64_t(at) + 4 > image->Start() && at < uint64_t(image->Start()) + image->Length();
  }
  if (!hit) return true;
  for (ExecutableImage* image : images_) {
    if (image->plain_ || !image->translator_) continue;
    auto plain = std::make_unique<NativeTranslator>(*this);
    if (plain->Rebuild(*image->translator_) != 0) return false;
    // The optimized translation stays alive beside the plain one, because a run further out may
    // still return into its code.
    image->plain_ = std::move(plain);
  }
  return true;
}

void VMContext::RequestStop() {
  stopRequest_.store(true, std::memory_order_relaxed);
  if (std::atomic<uint32_t>* w = gStopWord.load()) w->store(1, std::memory_order_relaxed);
}
void VMContext::ClearStopRequest() {
  stopRequest_.store(false, std::memory_order_relaxed);
  if (std::atomic<uint32_t>* w = gStopWord.load()) w->store(0, std::memory_order_relaxed);
}
Addr VMContext::StopFlagAddress() { return StopWordAddress(); }
bool VMContext::StopRequested() { return stopRequest_.load(std::memory_order_relaxed); }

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
  // A native function may start another Run on this thread. Its guard links to the outer one,
  // which is put back before that Run returns.
  guard.outer = tGuard;
  tGuard = &guard;
  int result;
  // The signal mask is not saved: OnFault runs with SA_NODEFER and an empty mask, so jumping out
  // of it leaves nothing to restore. After a script's fault control comes back here with 1.
  if (sigsetjmp(guard.env, 0) == 0) {
    result = image->engine() == Engine::Translator ? RunNative(*image) : Interpret(*image, guard.interpreting);
  } else {
    // The jump skipped the interpreter's own exit, so its flag is cleared here.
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
  // Goes round again only after a store near some image's instructions. The translator and the
  // native address are then looked up anew, because the image may have switched to plain code.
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
      // SP has just been raised, so the word below it is the return address that was popped.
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
  // A fault in this function could not be recovered, as the interpreter's flag is off by now.
  // Script words are therefore read only where readable, and count as 0 elsewhere.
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
      // SP was lowered before the access or check that failed, so 4 puts it back.
      case Op::RETURN: case Op::RETURNNUM: case Op::POPM: before = sp + 4; break;
      // A trap comes after the return address was pushed, so the push is undone. On a memory fault
      // SP has not moved yet.
      case Op::CALL: if (guard.signal == SIGILL) before = sp - 4; break;
      // The trap follows the addition: with operand 0x40 and SP now at 0x2050, the instruction
      // began at 0x2010.
      case Op::ADDSP: if (guard.signal == SIGILL) before = sp - word(f.instruction + 4); break;
      case Op::SUBSP: if (guard.signal == SIGILL) before = sp + word(f.instruction + 4); break;
      default: break;
    }
    regs_->sp = static_cast<Word>(before);
  } else {
    f.instruction = faultAt_;
    op = word(f.instruction);
    sp = faultSp_;
    regs_->sp = static_cast<Word>(sp);
  }
  const uint64_t address = guard.address;
  const uint64_t page = ScriptMemory::kPageSize;
  switch (guard.signal) {
    case SIGSEGV:
    case SIGBUS:
      // An address within one page of either end counts as running off the stack; farther away it
      // is a plain bad access.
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
      // The processor raises the same signal for a zero divisor and for a quotient that does not
      // fit, so the divisor, the second operand, decides.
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
      // The targets start behind the index, at +8: index 2 has its target at +16.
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
      // SP already stands on the popped word, which is the return address.
      f.value = word(sp);
      break;
    case Op::IF:
      f.kind = FaultKind::BadJumpTarget;
      // IF has its condition first, so its target is at +8; JMP and CALL have theirs at +4.
      f.value = word(f.instruction + 8);
      break;
    default:
      f.kind = FaultKind::BadJumpTarget;
      f.value = word(f.instruction + 4);
      break;
  }
  return f;
}

}  // namespace tv
