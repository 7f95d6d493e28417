// The one channel for internal failures: the last message is kept for the
// frame's boxes, and while a writer is set each message also goes to it (the
// file layer's writer puts a dated line into "ErrorLog.txt"). Messages are
// Shift-JIS.
#pragma once

#include <string>
#include <string_view>

namespace tv {

void ErrorLog(std::string_view message);
const std::string& LastError();

using ErrorLogWriter = void (*)(std::string_view message);
// Null: messages are only kept as the last error.
void SetErrorLogWriter(ErrorLogWriter writer);
ErrorLogWriter CurrentErrorLogWriter();

}  // namespace tv
