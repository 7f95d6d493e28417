#include "tests/graphics/error_log_capture.h"

#include <algorithm>

#include "base/error_log.h"
#include "files/shift_jis.h"

namespace tv {
namespace {

std::vector<std::string>& Logged() {
  static std::vector<std::string> logged;
  return logged;
}

void Keep(std::string_view message) { Logged().emplace_back(message); }

// Every message of the test process is kept, from the start; a test that
// switches "ErrorLog.txt" on or off puts the file's writer in its place.
const bool kInstalled = (SetErrorLogWriter(Keep), true);

}  // namespace

namespace testing {
const std::vector<std::string>& LoggedErrors() { return Logged(); }
void ClearLoggedErrors() { Logged().clear(); }
bool WasLogged(std::string_view utf8) {
  std::string s = Sjis(utf8);
  return std::find(Logged().begin(), Logged().end(), s) != Logged().end();
}
}  // namespace testing
}  // namespace tv
