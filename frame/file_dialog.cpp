#include "frame/file_dialog.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <vector>

#include "files/shift_jis.h"
#include "frame/helper_program.h"

namespace tv {
namespace {

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> ArgumentsFor(const std::string& helper, const OpenFileRequest& r) {
  // The system's "*.*" takes every file, with or without a dot.
  std::string pattern = r.pattern == "*.*" ? "*" : r.pattern;
  std::string dir = r.directory.empty() ? "." : r.directory;
  if (helper.ends_with("/kdialog")) {
    return {helper, "--title", r.title, "--getopenfilename", dir, pattern + "|" + r.filterName};
  }
  std::string start = dir.ends_with("/") ? dir : dir + "/";
  return {helper, "--file-selection", "--title=" + r.title, "--filename=" + start, "--file-filter=" + r.filterName + " | " + pattern};
}

}  // namespace

std::string SystemFileFromHost(std::string_view hostPath) {
  std::string name(hostPath);
  // Names that Shift-JIS can carry go as Shift-JIS; others keep their bytes,
  // which the path mapping also tries.
  std::string sjis = SjisFromUtf8(name);
  if (Utf8FromSjis(sjis) == name) name = sjis;
  std::string out = "Z:";
  for (char c : name) out += c == '/' ? '\\' : c;
  return out;
}

DialogResult RunOpenFileDialog(const OpenFileRequest& request, std::string_view searchPath) {
  DialogResult result;
  std::string helper = FindDialogHelper(searchPath);
  if (helper.empty()) return result;

  std::string out;
  int status = 0;
  if (!RunHelper(ArgumentsFor(helper, request), &out, &status)) return result;
  result.outcome = DialogOutcome::Cancelled;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return result;

  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  if (out.empty() || out.find('\n') != std::string::npos) return result;
  std::string path = out;
  if (!IsFile(path)) {
    size_t slash = path.rfind('/');
    bool hasExtension = path.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
    if (hasExtension || request.defaultExtension.empty()) return result;
    path += "." + request.defaultExtension;
    if (!IsFile(path)) return result;
  }
  // The chosen name has to fit the system's name buffer.
  std::string system = SystemFileFromHost(path);
  if (system.size() + 1 > request.nameLimit) return result;
  result.outcome = DialogOutcome::Chosen;
  result.hostPath = path;
  result.systemPath = system;
  return result;
}

}  // namespace tv
