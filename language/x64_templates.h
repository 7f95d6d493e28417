// x86-64 code templates of the translator, one per opcode, plus the entry
// stub. A template is a sequence of 16-bit units ended by kEnd:
//   0x0000-0x00FF   that byte
//   0xFD00 + n      address of word n of this instruction (n = 0: opcode word)
//   0xFE00 + n      address of word n of the next instruction
//   0xFF00..0xFF02  addresses of the context's IP, SP and RET words
//   0xFF03/0xFF04   addresses of the stack's lowest and highest SP values
//   0xFF05..0xFF07  image start, words of the instruction region, jump table
//   0xFF08/0xFF09   start and byte span of the native entry stubs
//   0xFF0A          number of targets of this XALT
//   0xFB00 + n      the value of word n when the image is translated
//   0xFC00 + n      rel32 to the native code of the instruction that word n
//                   named when translated (0 when it names none)
//   0xFF0B          rel32 to the code block's exit routine
//   0xFF0C          address of the process's stop flag
// Every unit from 0xF000 up emits 4 bytes.
//
// Register use: eax, ecx, edx, edi are scratch; ebx caches SP and is stored
// back before native calls and at every exit; r15 holds the host stack
// height at entry. rbp, rsi, r8-r14 and xmm0-15 belong to the optimizing emitter. Every control
// transfer goes through the image's own jump table, so it can only land on an
// instruction of the image; the fast path compares the target word with its
// translated value and jumps directly.
#pragma once

#include <cstdint>

namespace tv::x64 {

inline constexpr uint16_t kEnd = 0xFFFF;
constexpr uint16_t W(int n) { return static_cast<uint16_t>(0xFD00 + n); }
constexpr uint16_t NX(int n) { return static_cast<uint16_t>(0xFE00 + n); }
inline constexpr uint16_t kIp = 0xFF00, kSp = 0xFF01, kRet = 0xFF02;
inline constexpr uint16_t kStackLow = 0xFF03, kStackHigh = 0xFF04;
inline constexpr uint16_t kImageStart = 0xFF05, kImageWords = 0xFF06, kJumpTable = 0xFF07;
inline constexpr uint16_t kStubBase = 0xFF08, kStubSpan = 0xFF09;
inline constexpr uint16_t kTargetCount = 0xFF0A;
inline constexpr uint16_t kExit = 0xFF0B;
inline constexpr uint16_t kStopFlag = 0xFF0C;
constexpr uint16_t VAL(int n) { return static_cast<uint16_t>(0xFB00 + n); }
constexpr uint16_t REL(int n) { return static_cast<uint16_t>(0xFC00 + n); }

// Byte counts are noted where relative jumps depend on them.
#define TVX_LD_EAX(n) 0x8B, 0x04, 0x25, W(n)          /* 7: mov eax, [word n] */
#define TVX_LD_ECX(n) 0x8B, 0x0C, 0x25, W(n)          /* 7: mov ecx, [word n] */
#define TVX_LD_EDX(n) 0x8B, 0x14, 0x25, W(n)          /* 7: mov edx, [word n] */
#define TVX_LD_EDI(n) 0x8B, 0x3C, 0x25, W(n)          /* 7: mov edi, [word n] */
#define TVX_ST 0x89, 0x02                             /* 2: mov [rdx], eax */
#define TVX_DEREF 0x8B, 0x00                          /* 2: mov eax, [rax] */
#define TVX_SP_MINUS_EAX(n) 0x89, 0xD8, 0x2B, 0x04, 0x25, W(n) /* mov eax, ebx; sub eax, [word n] */
#define TVX_SP_MINUS_EDX(n) 0x89, 0xDA, 0x2B, 0x14, 0x25, W(n) /* mov edx, ebx; sub edx, [word n] */
#define TVX_SP_MINUS_ECX(n) 0x89, 0xD9, 0x2B, 0x0C, 0x25, W(n) /* mov ecx, ebx; sub ecx, [word n] */
#define TVX_PUSH_EAX 0x89, 0x03, 0x83, 0xC3, 0x04     /* mov [rbx], eax; add ebx, 4 */
#define TVX_POP_EAX 0x83, 0xEB, 0x04, 0x8B, 0x03      /* 5: sub ebx, 4; mov eax, [rbx] */
/* 18 bytes: IP := next instruction, leave with 0 */
#define TVX_EXIT0 0xC7, 0x04, 0x25, kIp, NX(0), 0x31, 0xC0, 0xE9, kExit
/* 21 bytes: the same, leaving with 1 */
#define TVX_EXIT1 0xC7, 0x04, 0x25, kIp, NX(0), 0xB8, 0x01, 0x00, 0x00, 0x00, 0xE9, kExit
/* 30 bytes: jump to the bytecode address in eax through the jump table,
   trapping (ud2) when it is no instruction of this image */
#define TVX_DISPATCH                                                   \
  0x2D, kImageStart,             /* sub eax, image start */           \
      0xC1, 0xC8, 0x02,          /* ror eax, 2 (misaligned: huge) */  \
      0x3D, kImageWords,         /* cmp eax, words */                 \
      0x73, 0x0D,                /* jae trap */                       \
      0x8B, 0x04, 0x85, kJumpTable, /* mov eax, [rax*4 + table] */    \
      0x85, 0xC0,                /* test eax, eax */                  \
      0x74, 0x02,                /* jz trap */                        \
      0xFF, 0xE0,                /* jmp rax */                        \
      0x0F, 0x0B                 /* trap: ud2 */
/* 55 bytes: go to the code address held in word n */
#define TVX_JUMP_TO(n)                                                   \
  0x81, 0x3C, 0x25, W(n), VAL(n), /* cmp dword [word n], translated */  \
      0x75, 0x05,                 /* jne slow */                        \
      0xE9, REL(n),               /* jmp native target */               \
      TVX_LD_EAX(n), TVX_DISPATCH
/* 20 bytes: trap unless stack low <= SP <= stack high */
#define TVX_STACK_CHECK                                      \
  0x3B, 0x1C, 0x25, kStackLow,  /* cmp ebx, [low] */        \
      0x72, 0x0B,               /* jb trap */               \
      0x3B, 0x1C, 0x25, kStackHigh, /* cmp ebx, [high] */   \
      0x77, 0x02,               /* ja trap */               \
      0xEB, 0x02,               /* jmp over */              \
      0x0F, 0x0B                /* trap: ud2 */
/* 13 bytes: ud1 when a stop was requested; the fault handler reports the
   stop at this instruction, before it did anything */
#define TVX_POLL 0x83, 0x3C, 0x25, kStopFlag, 0x00, 0x74, 0x03, 0x0F, 0xB9, 0xC0
#define TVX_BINARY(op) TVX_LD_EAX(1), op, 0x04, 0x25, W(2), TVX_LD_EDX(3), TVX_ST
#define TVX_COMPARE(setcc) \
  TVX_LD_ECX(1), 0x31, 0xC0, 0x3B, 0x0C, 0x25, W(2), 0x0F, setcc, 0xC0, TVX_LD_EDX(3), TVX_ST

// Entered from the host with the native address to resume in rdi (or the
// prologue of an image that keeps words in registers, and that address in
// rsi); saves
// the callee-saved registers the code uses, keeps rsp 16-byte aligned and
// r15 at that height: script calls made as host calls sit below it.
inline constexpr uint16_t kEntryStub[] = {
    0x53, 0x55, 0x41, 0x54, 0x41, 0x55, 0x41, 0x56, 0x41, 0x57,  // push rbx, rbp, r12-r15
    0x48, 0x83, 0xEC, 0x08,                                      // sub rsp, 8
    0x49, 0x89, 0xE7,                                            // mov r15, rsp
    0x8B, 0x1C, 0x25, kSp,                                       // mov ebx, [SP]
    0xFF, 0xE7,                                                  // jmp rdi
    kEnd};
// Every exit comes here with its result in eax, whatever host calls are open.
inline constexpr uint16_t kExitRoutine[] = {
    0x89, 0x1C, 0x25, kSp,                                       // mov [SP], ebx
    0x4C, 0x89, 0xFC,                                            // mov rsp, r15
    0x48, 0x83, 0xC4, 0x08,                                      // add rsp, 8
    0x41, 0x5F, 0x41, 0x5E, 0x41, 0x5D, 0x41, 0x5C, 0x5D, 0x5B,  // pop r15-r12, rbp, rbx
    0xC3, kEnd};

inline constexpr uint16_t kHALT[] = {TVX_EXIT1, kEnd};
inline constexpr uint16_t kRETURN[] = {TVX_POLL, TVX_POP_EAX, 0x85, 0xC0, 0x75, 18, TVX_EXIT0, TVX_DISPATCH, kEnd};
inline constexpr uint16_t kRETURNNUM[] = {TVX_POLL, TVX_POP_EAX, 0x85, 0xC0, 0x75, 18, TVX_EXIT0,
                                         TVX_LD_ECX(1), 0x89, 0x0C, 0x25, kRet, TVX_DISPATCH, kEnd};
inline constexpr uint16_t kMOVRETNUM[] = {0x8B, 0x04, 0x25, kRet, TVX_LD_EDX(1), TVX_ST, kEnd};
inline constexpr uint16_t kCALL[] = {TVX_POLL, 0xC7, 0x03, NX(0), 0x83, 0xC3, 0x04, TVX_JUMP_TO(1), kEnd};
inline constexpr uint16_t kCALLUF[] = {
    TVX_LD_EAX(1),
    0x89, 0xC1,                    // mov ecx, eax
    0x81, 0xE9, kStubBase,         // sub ecx, stub base
    0x81, 0xF9, kStubSpan,         // cmp ecx, stub span
    0x73, 0x27,                    // jae trap
    0xF6, 0xC1, 0x0F,              // test cl, 15
    0x75, 0x22,                    // jnz trap
    0x89, 0x1C, 0x25, kSp,         // mov [SP], ebx
    TVX_LD_EDI(2),
    0xFF, 0xD0,                    // call rax
    0x8B, 0x1C, 0x25, kSp,         // mov ebx, [SP]
    TVX_LD_EDX(3), TVX_ST,
    0xEB, 0x02,                    // jmp over
    0x0F, 0x0B,                    // trap: ud2
    kEnd};
inline constexpr uint16_t kJMP[] = {TVX_POLL, TVX_JUMP_TO(1), kEnd};
inline constexpr uint16_t kXALT[] = {
    TVX_POLL,
    TVX_LD_EAX(1),
    0x3D, kTargetCount,            // cmp eax, targets
    0x73, 35,                      // jae the dispatch's trap
    0x8B, 0x04, 0x85, W(2),        // mov eax, [rax*4 + first target]
    TVX_DISPATCH, kEnd};
inline constexpr uint16_t kPUSH[] = {TVX_LD_EAX(1), TVX_PUSH_EAX, kEnd};
inline constexpr uint16_t kPUSHM[] = {TVX_LD_EAX(1), TVX_DEREF, TVX_PUSH_EAX, kEnd};
inline constexpr uint16_t kPOPM[] = {TVX_POP_EAX, TVX_LD_EDX(1), TVX_ST, kEnd};
inline constexpr uint16_t kADDSP[] = {0x03, 0x1C, 0x25, W(1), TVX_STACK_CHECK, kEnd};
inline constexpr uint16_t kSUBSP[] = {0x2B, 0x1C, 0x25, W(1), TVX_STACK_CHECK, kEnd};
inline constexpr uint16_t kADD[] = {TVX_BINARY(0x03), kEnd};
inline constexpr uint16_t kSUB[] = {TVX_BINARY(0x2B), kEnd};
inline constexpr uint16_t kMUL[] = {TVX_LD_EAX(1), 0x0F, 0xAF, 0x04, 0x25, W(2), TVX_LD_EDX(3), TVX_ST, kEnd};
// idiv raises #DE on a zero divisor and on INT_MIN / -1; the fault handler
// turns it into an orderly stop.
inline constexpr uint16_t kDIV[] = {TVX_LD_EAX(1), 0x99, 0xF7, 0x3C, 0x25, W(2), TVX_LD_ECX(3), 0x89, 0x01, kEnd};
inline constexpr uint16_t kMOD[] = {TVX_LD_EAX(1), 0x99, 0xF7, 0x3C, 0x25, W(2), TVX_LD_ECX(3), 0x89, 0x11, kEnd};
inline constexpr uint16_t kMOD2[] = {TVX_LD_EAX(1), 0x99, 0xF7, 0x3C, 0x25, W(2),
                                    0x85, 0xD2,                    // test edx, edx
                                    0x79, 0x07,                    // jns store
                                    0x03, 0x14, 0x25, W(2),        // add edx, [y]
                                    TVX_LD_ECX(3), 0x89, 0x11, kEnd};
inline constexpr uint16_t kAND[] = {TVX_BINARY(0x23), kEnd};
inline constexpr uint16_t kOR[] = {TVX_BINARY(0x0B), kEnd};
inline constexpr uint16_t kXOR[] = {TVX_BINARY(0x33), kEnd};
inline constexpr uint16_t kCPL[] = {TVX_LD_EAX(1), 0xF7, 0xD0, TVX_LD_EDX(2), TVX_ST, kEnd};
inline constexpr uint16_t kNOT[] = {0x31, 0xC0, 0x83, 0x3C, 0x25, W(1), 0x00, 0x0F, 0x94, 0xC0, TVX_LD_EDX(2), TVX_ST, kEnd};
inline constexpr uint16_t kSHR[] = {TVX_LD_EAX(1), TVX_LD_ECX(2), 0xD3, 0xF8, TVX_LD_EDX(3), TVX_ST, kEnd};
inline constexpr uint16_t kSHL[] = {TVX_LD_EAX(1), TVX_LD_ECX(2), 0xD3, 0xE0, TVX_LD_EDX(3), TVX_ST, kEnd};
inline constexpr uint16_t kINC[] = {TVX_LD_EDX(1), 0xFF, 0x02, kEnd};
inline constexpr uint16_t kDEC[] = {TVX_LD_EDX(1), 0xFF, 0x0A, kEnd};
inline constexpr uint16_t kINCS[] = {TVX_SP_MINUS_ECX(1), 0xFF, 0x01, kEnd};
inline constexpr uint16_t kDECS[] = {TVX_SP_MINUS_ECX(1), 0xFF, 0x09, kEnd};
inline constexpr uint16_t kIF[] = {TVX_POLL, 0x83, 0x3C, 0x25, W(1), 0x00,  // cmp dword [v], 0
                                  0x75, 55,                      // jne past the jump
                                  TVX_JUMP_TO(2), kEnd};
inline constexpr uint16_t kMOV[] = {TVX_LD_EAX(1), TVX_LD_EDX(2), TVX_ST, kEnd};
inline constexpr uint16_t kMOVM[] = {TVX_LD_EAX(1), TVX_DEREF, TVX_LD_EDX(2), TVX_ST, kEnd};
inline constexpr uint16_t kMOVMM[] = {TVX_LD_EAX(1), TVX_LD_EDX(2), 0x8B, 0x12, TVX_ST, kEnd};
inline constexpr uint16_t kMOVS[] = {TVX_LD_EAX(1), TVX_SP_MINUS_EDX(2), TVX_ST, kEnd};
inline constexpr uint16_t kMOVSM[] = {TVX_SP_MINUS_EAX(1), TVX_DEREF, TVX_LD_EDX(2), TVX_ST, kEnd};
inline constexpr uint16_t kMOVMS[] = {TVX_LD_EAX(1), TVX_DEREF, TVX_SP_MINUS_EDX(2), TVX_ST, kEnd};
inline constexpr uint16_t kMOVSS[] = {TVX_SP_MINUS_EAX(1), TVX_DEREF, TVX_SP_MINUS_EDX(2), TVX_ST, kEnd};
inline constexpr uint16_t kMOVMSM[] = {TVX_SP_MINUS_EAX(1), TVX_DEREF, TVX_DEREF, TVX_LD_EDX(2), TVX_ST, kEnd};
inline constexpr uint16_t kMOVMMM[] = {TVX_LD_EAX(1), TVX_DEREF, TVX_DEREF, TVX_LD_EDX(2), TVX_ST, kEnd};
inline constexpr uint16_t kLEAS[] = {TVX_SP_MINUS_EAX(1), TVX_LD_EDX(2), TVX_ST, kEnd};
inline constexpr uint16_t kCMPBE[] = {TVX_COMPARE(0x9C), kEnd};  // setl
inline constexpr uint16_t kCMPLE[] = {TVX_COMPARE(0x9E), kEnd};  // setle
inline constexpr uint16_t kCMPAB[] = {TVX_COMPARE(0x9F), kEnd};  // setg
inline constexpr uint16_t kCMPME[] = {TVX_COMPARE(0x9D), kEnd};  // setge
inline constexpr uint16_t kCMPEQ[] = {TVX_COMPARE(0x94), kEnd};  // sete
inline constexpr uint16_t kCMPNE[] = {TVX_COMPARE(0x95), kEnd};  // setne

}  // namespace tv::x64
