// The one channel for internal failures: the last message is kept for the
// frame's boxes, and while the log file is on a dated line goes to
// "ErrorLog.txt". Messages are Shift-JIS.
#pragma once

#include <string>
#include <string_view>

namespace tv {

void ErrorLog(std::string_view message);
const std::string& LastError();
void SetErrorLogFile(bool on);
bool ErrorLogFileOn();

}  // namespace tv
