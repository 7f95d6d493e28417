/*
 * Shows a file or folder dialog by running a desktop helper and reading the path it prints. The
 * two Run functions build the helper's arguments through a callback, since the options depend on
 * which helper AskHelper finds. AskHelper turns the exit status and output into an outcome, and
 * the Run functions then check the path on disk. A path that fails its check is reported as
 * Cancelled, so Unavailable means only that no helper was found or run.
 */
#include "frame/file_dialog.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <vector>

#include "files/shift_jis.h"
#include "frame/helper_program.h"

namespace tv {
namespace {

bool IsKind(const std::string& path, mode_t kind) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}
bool IsFile(const std::string& path) { return IsKind(path, S_IFREG); }

// The trailing slash makes zenity open the folder itself instead of taking its last part as a file
// name to preselect.
std::string StartFolder(const std::string& directory) {
  std::string dir = directory.empty() ? "." : directory;
  return dir.ends_with("/") ? dir : dir + "/";
}

std::vector<std::string> FileArguments(const std::string& helper, const OpenFileRequest& r) {
  // The system's "*.*" takes every file, with or without a dot.
  std::string pattern = r.pattern == "*.*" ? "*" : r.pattern;
  if (helper.ends_with("/kdialog")) {
    return {helper, "--title", r.title, "--getopenfilename", r.directory.empty() ? "." : r.directory,
            pattern + "|" + r.filterName};
  }
  return {helper, "--file-selection", "--title=" + r.title, "--filename=" + StartFolder(r.directory),
          "--file-filter=" + r.filterName + " | " + pattern};
}

std::vector<std::string> FolderArguments(const std::string& helper, const OpenFolderRequest& r) {
  if (helper.ends_with("/kdialog")) {
    return {helper, "--title", r.title, "--getexistingdirectory", r.directory.empty() ? "." : r.directory};
  }
  return {helper, "--file-selection", "--directory", "--title=" + r.title, "--filename=" + StartFolder(r.directory)};
}

// Runs the desktop's dialog helper with the arguments `arguments` makes for
// it; Chosen with the one line it printed, when it printed one and ended well.
template <typename MakeArguments>
DialogOutcome AskHelper(std::string_view searchPath, MakeArguments arguments, std::string* answer) {
  std::string helper = FindDialogHelper(searchPath);
  if (helper.empty()) return DialogOutcome::Unavailable;
  std::string out;
  int status = 0;
  if (!RunHelper(arguments(helper), &out, &status)) return DialogOutcome::Unavailable;
  // Both a helper ended by a signal and one with a non-zero exit code count as a cancel; a
  // dismissed dialog exits with 1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return DialogOutcome::Cancelled;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  // After the trailing line ends are gone, a remaining newline means more than one line, which
  // can't be taken as one path.
  if (out.empty() || out.find('\n') != std::string::npos) return DialogOutcome::Cancelled;
  *answer = out;
  return DialogOutcome::Chosen;
}

}  // namespace

std::string SystemFileFromHost(std::string_view hostPath) {
  std::string name(hostPath);
  // Names that Shift-JIS can carry go as Shift-JIS; others keep their bytes,
  // which the path mapping also tries.
  std::string sjis = SjisFromUtf8(name);
  // The round trip shows whether the conversion lost anything; only a name that comes back
  // identical is replaced.
  if (Utf8FromSjis(sjis) == name) name = sjis;
  std::string out = "Z:";
  // Going byte by byte is sound in both encodings, as "/" never occurs inside a multi-byte
  // character. "/home/a.c" becomes "Z:\home\a.c".
  for (char c : name) out += c == '/' ? '\\' : c;
  return out;
}

DialogResult RunOpenFileDialog(const OpenFileRequest& request, std::string_view searchPath) {
  DialogResult result;
  std::string path;
  result.outcome = AskHelper(searchPath, [&](const std::string& h) { return FileArguments(h, request); }, &path);
  if (result.outcome != DialogOutcome::Chosen) return result;
  // Set back first, so that each early return below reports a cancel; Chosen is restored once all
  // the checks have passed.
  result.outcome = DialogOutcome::Cancelled;
  if (!IsFile(path)) {
    size_t slash = path.rfind('/');
    // Only dots after the last slash count: "/a.b/main" has no extension and is tried as
    // "/a.b/main.c".
    bool hasExtension = path.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
    if (hasExtension || request.defaultExtension.empty()) return result;
    path += "." + request.defaultExtension;
    if (!IsFile(path)) return result;
  }
  // The chosen name has to fit the system's name buffer.
  std::string system = SystemFileFromHost(path);
  // The limit counts the final NUL and the "Z:" prefix: with 256, a system name of 255 bytes still
  // fits.
  if (system.size() + 1 > request.nameLimit) return result;
  result.outcome = DialogOutcome::Chosen;
  result.hostPath = path;
  result.systemPath = system;
  return result;
}

DialogResult RunFolderDialog(const OpenFolderRequest& request, std::string_view searchPath) {
  DialogResult result;
  std::string path;
  result.outcome = AskHelper(searchPath, [&](const std::string& h) { return FolderArguments(h, request); }, &path);
  if (result.outcome != DialogOutcome::Chosen) return result;
  if (!IsKind(path, S_IFDIR)) {
    result.outcome = DialogOutcome::Cancelled;
    return result;
  }
  result.hostPath = path;
  return result;
}

}  // namespace tv
