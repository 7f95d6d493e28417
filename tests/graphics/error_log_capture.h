// The error log for graphics tests: messages are kept in memory so that a
// test can ask whether a failure was reported with its exact text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tv::testing {

const std::vector<std::string>& LoggedErrors();  // Shift-JIS
void ClearLoggedErrors();
// True when a message equal to the UTF-8 text (as Shift-JIS) was logged.
bool WasLogged(std::string_view utf8);

}  // namespace tv::testing
