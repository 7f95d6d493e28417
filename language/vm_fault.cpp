/*
 * Turns a VMFault into one line of Japanese text: the kind picks the message, some messages
 * include the value, and the instruction address is added at the end.
 */
#include "language/vm_fault.h"

#include <cstdio>

namespace tv {

std::string DescribeFault(const VMFault& fault) {
  char what[160];
  // There is no default case: a kind added to the enum needs its message here, because `what` is
  // read after the switch and would otherwise be uninitialized.
  switch (fault.kind) {
    // No fault gives an empty string, without an address.
    case FaultKind::None: return {};
    case FaultKind::InvalidOpcode:
      std::snprintf(what, sizeof what, "不正な命令コード %u を実行しようとしました", fault.value);
      break;
    case FaultKind::DivideByZero: std::snprintf(what, sizeof what, "0で除算しました"); break;
    case FaultKind::DivideOverflow: std::snprintf(what, sizeof what, "-2147483648を-1で除算しました"); break;
    case FaultKind::BadAccess:
      std::snprintf(what, sizeof what, "アクセスできないアドレス %08X を読み書きしました", fault.value);
      break;
    case FaultKind::StackOverflow: std::snprintf(what, sizeof what, "スタックがあふれました"); break;
    case FaultKind::StackUnderflow: std::snprintf(what, sizeof what, "スタックの底より下を使いました"); break;
    case FaultKind::BadJumpTarget:
      std::snprintf(what, sizeof what, "命令でないアドレス %08X へ実行が移ろうとしました", fault.value);
      break;
    case FaultKind::BadAltIndex:
      // Shown signed, since a script's index may be negative: 0xFFFFFFFF prints as -1.
      std::snprintf(what, sizeof what, "altの番号 %d に対応する飛び先がありません", static_cast<int>(fault.value));
      break;
    case FaultKind::BadNativeFunction:
      std::snprintf(what, sizeof what, "関数でない値 %08X を関数として呼び出しました", fault.value);
      break;
    case FaultKind::OutOfCode: std::snprintf(what, sizeof what, "プログラムの終わりを越えて実行しました"); break;
    case FaultKind::Stopped: std::snprintf(what, sizeof what, "スクリプトが応答しないので停止しました"); break;
    case FaultKind::NoImage:
      std::snprintf(what, sizeof what, "実行位置 %08X にスクリプトがありません", fault.value);
      break;
  }
  char line[256];
  std::snprintf(line, sizeof line, "スクリプトの実行中に%s(命令アドレス %08X)", what, fault.instruction);
  return line;
}

}  // namespace tv
