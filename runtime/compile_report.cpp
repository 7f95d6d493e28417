/*
 * Turns what a failed compilation left in "CompileError.txt" into a report and prints it.
 * ReadCompileReport converts the errors to UTF-8 for display but takes file names from the raw
 * bytes, since those names are used to open the scripts again. Each distinct script is then read
 * and listed if it has lone line feeds. PrintCompileReport writes the errors, one hint per listed
 * script and last the error file's path.
 */
#include "runtime/compile_report.h"

#include <cstdio>

#include "files/file.h"
#include "files/paths.h"
#include "files/shift_jis.h"

namespace tv {
namespace {

std::string ReadAll(std::string_view name) {
  // A failed read gives an empty string, so a missing file counts as having no errors and no lone
  // line feeds.
  std::vector<uint8_t> bytes;
  CFile f;
  if (f.ReadToVector(std::string(name).c_str(), bytes) != 0) return {};
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

bool HasLoneLineFeeds(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return true;
  }
  return false;
}

std::string WithCrLf(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
    out += bytes[i];
  }
  return out;
}

std::vector<std::string> FilesNamedInErrors(std::string_view text) {
  std::vector<std::string> files;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    size_t mark = line.find(") : ");
    // Searching backwards from the mark keeps parentheses within a name: "a(1).txt(12) : " yields
    // "a(1).txt".
    size_t open = mark == std::string_view::npos ? mark : line.rfind('(', mark);
    if (open != std::string_view::npos && open > 0) {
      std::string name(line.substr(0, open));
      bool seen = false;
      for (const std::string& f : files) seen = seen || f == name;
      if (!seen) files.push_back(name);
    }
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return files;
}

CompileReport ReadCompileReport(std::string_view script) {
  CompileReport r;
  std::string errors = ReadAll("CompileError.txt");
  r.errorsUtf8 = Utf8FromSjis(errors);
  r.errorFileHost = HostPathFromSystem(MakeFullPath("CompileError.txt"));
  std::vector<std::string> files = FilesNamedInErrors(errors);
  // The main script is checked even if no error names it; the loop below skips it if it appears
  // again.
  files.insert(files.begin(), std::string(script));
  for (size_t i = 0; i < files.size(); ++i) {
    bool again = false;
    for (size_t j = 0; j < i; ++j) again = again || files[j] == files[i];
    if (!again && HasLoneLineFeeds(ReadAll(files[i]))) r.lfFiles.push_back(files[i]);
  }
  return r;
}

std::string LineEndHint(const std::string& fileSjis) {
  return Utf8FromSjis(fileSjis) +
         "の改行はLFだけです。スクリプトの改行はCR LFでなければなりません（tvc --fix-line-ends で変換できます）。";
}

void PrintCompileReport(const char* program, const CompileReport& report) {
  std::string text = report.errorsUtf8;
  // The file's own line ends are CR LF; a terminal wants LF.
  std::string lines;
  for (char c : text) {
    if (c != '\r') lines += c;
  }
  while (!lines.empty() && lines.back() == '\n') lines.pop_back();
  if (!lines.empty()) std::fprintf(stderr, "%s\n", lines.c_str());
  for (const std::string& f : report.lfFiles) std::fprintf(stderr, "%s: %s\n", program, LineEndHint(f).c_str());
  // The path is of use only when there were errors to read.
  if (!report.errorFileHost.empty() && !report.errorsUtf8.empty())
    std::fprintf(stderr, "%s: %s\n", program, report.errorFileHost.c_str());
}

}  // namespace tv
