#include "tests/graphics/error_log_capture.h"

#include <algorithm>

#include "files/shift_jis.h"
#include "frame/error_log.h"

namespace tv {
namespace {
std::vector<std::string> g_logged;
std::string g_last;
bool g_file = false;
}  // namespace

void ErrorLog(std::string_view message) {
  g_last = std::string(message);
  g_logged.push_back(g_last);
}
const std::string& LastError() { return g_last; }
void SetErrorLogFile(bool on) { g_file = on; }
bool ErrorLogFileOn() { return g_file; }

namespace testing {
const std::vector<std::string>& LoggedErrors() { return g_logged; }
void ClearLoggedErrors() { g_logged.clear(); }
bool WasLogged(std::string_view utf8) {
  std::string s = Sjis(utf8);
  return std::find(g_logged.begin(), g_logged.end(), s) != g_logged.end();
}
}  // namespace testing
}  // namespace tv
