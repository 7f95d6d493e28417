/*
 * Keeps the latest message and passes it to the writer when one is set. The state is built on
 * first use, so logging also works during static initialization.
 */
#include "base/error_log.h"

namespace tv {
namespace {

struct LogState {
  std::string last;
  ErrorLogWriter writer = nullptr;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

void ErrorLog(std::string_view message) {
  LogState& s = State();
  s.last.assign(message);
  if (s.writer != nullptr) s.writer(message);
}

const std::string& LastError() { return State().last; }
void SetErrorLogWriter(ErrorLogWriter writer) { State().writer = writer; }
ErrorLogWriter CurrentErrorLogWriter() { return State().writer; }

}  // namespace tv
