// "ErrorLog.txt": while it is on, every message of the error log is added to
// it as a dated line.
#pragma once

namespace tv {

void SetErrorLogFile(bool on);
bool ErrorLogFileOn();

}  // namespace tv
