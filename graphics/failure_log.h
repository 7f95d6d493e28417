// Platform failures of the graphics objects go to the error log with their
// fixed Japanese texts, written here as UTF-8 and logged as Shift-JIS.
#pragma once

#include <string>
#include <string_view>

#include "files/shift_jis.h"
#include "base/error_log.h"

namespace tv {

inline void LogFailure(std::string_view utf8) { ErrorLog(Sjis(utf8)); }
// A fixed text followed by a Shift-JIS name.
inline void LogFailure(std::string_view utf8, std::string_view sjisName) {
  ErrorLog(Sjis(utf8) + std::string(sjisName));
}

}  // namespace tv
