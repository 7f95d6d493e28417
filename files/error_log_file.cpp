#include "files/error_log_file.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "base/error_log.h"
#include "files/paths.h"
#include "files/shift_jis.h"

namespace tv {
namespace {

void AppendLine(std::string_view message) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16], clock[16];
  std::strftime(date, sizeof date, "%m/%d/%y", &local);
  std::strftime(clock, sizeof clock, "%H:%M:%S", &local);

  // Opened and closed for every line, so the file is whole even after an abrupt end.
  std::FILE* f = OpenSystemFile("ErrorLog.txt", "ab");
  if (f == nullptr) return;
  static const std::string kTag = Sjis(" qoruSDK 内部エラー : ");
  std::string line = std::string(date) + " " + clock + kTag;
  line.append(message);
  line += "\r\n";
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

}  // namespace

void SetErrorLogFile(bool on) { SetErrorLogWriter(on ? AppendLine : nullptr); }
bool ErrorLogFileOn() { return CurrentErrorLogWriter() == AppendLine; }

}  // namespace tv
