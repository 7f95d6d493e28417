// The machine state of a script manager: the script stack, the registers IP,
// SP and RET, and the images loaded to run on it. Both engines, the
// interpreter and the x86-64 translator, run on the same context with the
// same observable results.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "language/script_memory.h"
#include "language/vm_fault.h"

namespace tv {

enum class Engine : uint8_t { Interpreter, Translator };

#if defined(TV_ENGINE_TRANSLATOR)
inline constexpr Engine kDefaultEngine = Engine::Translator;
#else
inline constexpr Engine kDefaultEngine = Engine::Interpreter;
#endif

bool TranslatorAvailable();

class VMContext;
class NativeTranslator;

// An image's instruction region made ready for one engine: the instruction
// starts are known, and a translated image has its native code. Destroying
// it takes the image off its context.
class ExecutableImage {
 public:
  ~ExecutableImage();
  ExecutableImage(const ExecutableImage&) = delete;
  ExecutableImage& operator=(const ExecutableImage&) = delete;

  Addr Start() const { return start_; }
  uint32_t Length() const { return length_; }
  Engine engine() const { return engine_; }
  bool Contains(Addr a) const { return a - start_ < length_; }
  bool IsInstruction(Addr a) const {
    uint32_t offset = a - start_;
    if (offset >= length_ || (offset & 3) != 0) return false;
    return (starts_[offset >> 8] >> ((offset >> 2) & 63)) & 1;
  }
  // The translation the image runs on: the optimized one until a store into
  // its own instructions made it switch to the plain one.
  const NativeTranslator* translator() const { return plain_ ? plain_.get() : translator_.get(); }
  // The translation whose code holds `pc`, if any.
  const NativeTranslator* TranslatorHolding(uint64_t pc) const;

 private:
  friend class VMContext;
  ExecutableImage(VMContext& context, Addr start, uint32_t length, Engine engine);

  VMContext& context_;
  Addr start_;
  uint32_t length_;
  Engine engine_;
  bool protected_ = false;        // its instructions are closed to native writes
  std::vector<uint64_t> starts_;  // one bit per word
  // The interpreter's handler for each instruction word (see fused_shapes.h),
  // until the image first runs and has them as handler addresses.
  std::vector<uint16_t> handlers_;
  std::vector<const void*> entries_;
  // Per instruction word: the last target its jump was found valid for, and
  // that target's handler (which checks its own opcode word, so an old one
  // still runs the right instruction).
  struct JumpSeen {
    Addr target;
    const void* entry;
  };
  std::vector<JumpSeen> jumps_;
  std::unique_ptr<NativeTranslator> translator_;
  std::unique_ptr<NativeTranslator> plain_;
};

class VMContext {
 public:
  static constexpr int kFault = -1;  // Run stopped by a fault; see LastFault()
  struct RunGuard;

  explicit VMContext(Engine engine = kDefaultEngine);
  ~VMContext();
  VMContext(const VMContext&) = delete;
  VMContext& operator=(const VMContext&) = delete;

  // Releases the old stack, allocates `words` words, SP at the bottom.
  // Returns the bottom, or 0 when no memory is left.
  Addr SetStackSize(uint32_t words);
  int SetIP(Addr ip);
  // The three return 0, or 1 when the stack has no room (or no word to pop).
  int PushIP();
  int PopIP();
  int PushZero();

  // Makes the instruction region [start, start + length) ready to run with
  // this context's engine (a translated image has its opcode words replaced
  // by native addresses). Null with *result = 1 when the region holds
  // something that is no instruction or the image was translated before.
  std::unique_ptr<ExecutableImage> Prepare(Addr start, uint32_t length, int* result = nullptr);
  std::unique_ptr<ExecutableImage> Prepare(Addr start, uint32_t length, Engine engine, int* result = nullptr);

  // Runs from IP until HALT (1), the return to address 0 (0), or a fault
  // (kFault, with LastFault() telling what and where).
  int Run();
  const VMFault& LastFault() const { return fault_; }

  // Asks the script that runs now, on any context, to stop at its next jump,
  // call or return: that run ends with kFault and FaultKind::Stopped.
  // Async-signal-safe and callable from any thread; the request stays until
  // ClearStopRequest, so a run started after it stops at once.
  static void RequestStop();
  static void ClearStopRequest();
  static bool StopRequested();
  // The script word that mirrors the request, for translated code.
  static Addr StopFlagAddress();

  Engine engine() const { return engine_; }
  Addr IP() const { return static_cast<Addr>(regs_->ip); }
  Addr SP() const { return static_cast<Addr>(regs_->sp); }
  Word RET() const { return regs_->ret; }
  void SetSP(Addr sp) { regs_->sp = static_cast<Word>(sp); }
  void SetRET(Word ret) { regs_->ret = ret; }
  Addr StackBottom() const { return static_cast<Addr>(regs_->stackLow); }
  Addr StackTop() const { return static_cast<Addr>(regs_->stackHigh); }

  // Script addresses of the register words, for translated code.
  Addr IpAddress() const { return RegisterAddress(0); }
  Addr SpAddress() const { return RegisterAddress(1); }
  Addr RetAddress() const { return RegisterAddress(2); }
  Addr StackLowAddress() const { return RegisterAddress(3); }
  Addr StackHighAddress() const { return RegisterAddress(4); }
  // The span of every live image's instructions (lowest start, bytes + 3),
  // which translated code tests each computed store against, and the word
  // where such a store leaves its address.
  Addr GuardLowAddress() const { return RegisterAddress(5); }
  Addr GuardSpanAddress() const { return RegisterAddress(6); }
  Addr PatchedAtAddress() const { return RegisterAddress(7); }

 private:
  friend class ExecutableImage;
  struct Machine;
  struct Registers {  // lives in script memory: translated code addresses it
    Word ip, sp, ret, stackLow, stackHigh;
    Word guardLow, guardSpan, patchedAt;
  };

  Addr RegisterAddress(int index) const { return ScriptMemory::ToAddr(regs_) + 4u * index; }
  ExecutableImage* ImageAt(Addr ip) const;
  void UpdateGuard();
  bool Deoptimize();
  int Interpret(ExecutableImage& image, volatile int& interpreting);
  int RunNative(ExecutableImage& image);
  VMFault ClassifySignal(const ExecutableImage& image, const RunGuard& guard);

  Engine engine_;
  Registers* regs_;
  Addr stack_ = 0;
  std::vector<ExecutableImage*> images_;
  std::unique_ptr<NativeTranslator> own_;  // holds only the entry stub
  VMFault fault_;
  // The interpreter's current instruction and SP at its start, for a fault.
  volatile uint32_t faultAt_ = 0;
  volatile uint32_t faultSp_ = 0;
  // Process-wide: a signal handler or watchdog does not know which context runs.
  static inline std::atomic<bool> stopRequest_{false};
};

}  // namespace tv
