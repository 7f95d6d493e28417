#include "frame/file_dialog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "files/shift_jis.h"

extern char** environ;

namespace tv {
namespace {

std::string FindProgram(std::string_view name, std::string_view searchPath) {
  size_t start = 0;
  while (start <= searchPath.size()) {
    size_t end = searchPath.find(':', start);
    if (end == std::string_view::npos) end = searchPath.size();
    std::string dir(searchPath.substr(start, end - start));
    if (!dir.empty()) {
      std::string candidate = dir + "/" + std::string(name);
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return {};
}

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

// Runs the helper and collects what it prints; false when it could not run.
bool RunHelper(const std::vector<std::string>& args, std::string* out, int* status) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return false;
  }
  char buf[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buf, sizeof buf)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    out->append(buf, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  while (waitpid(pid, status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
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
  if (searchPath.empty()) {
    const char* path = std::getenv("PATH");
    searchPath = path ? path : "/usr/bin:/bin";
  }
  std::string helper = FindProgram("zenity", searchPath);
  if (helper.empty()) helper = FindProgram("kdialog", searchPath);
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
