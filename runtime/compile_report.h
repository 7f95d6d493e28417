// What a failed compilation tells the user besides its box: the errors of
// "CompileError.txt" on standard error in UTF-8, where the file is, and a
// hint when a script's line ends are lone LFs (the compiler needs CR LF, so
// a script saved on Linux fails with puzzling errors).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tv {

// True when the bytes hold a line feed without a carriage return before it.
bool HasLoneLineFeeds(std::string_view bytes);
// CR LF for every lone LF; the rest as it was.
std::string WithCrLf(std::string_view bytes);

// The distinct file names at the starts of "name(line) : message" lines,
// in order (Shift-JIS, as written).
std::vector<std::string> FilesNamedInErrors(std::string_view errorText);

struct CompileReport {
  std::string errorsUtf8;      // the content of "CompileError.txt", or empty
  std::string errorFileHost;   // its full host path
  std::vector<std::string> lfFiles;  // scripts with lone LFs (Shift-JIS names)
};
// Reads what the failed compilation of `script` left behind.
CompileReport ReadCompileReport(std::string_view script);
// The line that says a script's line ends are LF, in UTF-8.
std::string LineEndHint(const std::string& fileSjis);
// Writes the report to standard error, prefixed with `program`.
void PrintCompileReport(const char* program, const CompileReport& report);

}  // namespace tv
