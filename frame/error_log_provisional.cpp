// Stands in for the error log until its own implementation is in the tree:
// keeps the last message, writes no file.
#include "frame/error_log.h"

namespace tv {
namespace {
std::string& Last() {
  static std::string last;
  return last;
}
bool& FileOn() {
  static bool on = false;
  return on;
}
}  // namespace

void ErrorLog(std::string_view message) { Last() = std::string(message); }
const std::string& LastError() { return Last(); }
void SetErrorLogFile(bool on) { FileOn() = on; }
bool ErrorLogFileOn() { return FileOn(); }

}  // namespace tv
