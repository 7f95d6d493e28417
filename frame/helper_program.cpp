#include "frame/helper_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace tv {

std::string FindProgram(std::string_view name, std::string_view searchPath) {
  if (searchPath.empty()) {
    const char* path = std::getenv("PATH");
    searchPath = path ? path : "/usr/bin:/bin";
  }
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

std::string FindDialogHelper(std::string_view searchPath) {
  std::string helper = FindProgram("zenity", searchPath);
  return helper.empty() ? FindProgram("kdialog", searchPath) : helper;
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
    if (out) out->append(buf, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  while (waitpid(pid, status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

int HelperMessageBox(std::string_view captionUtf8, std::string_view textUtf8, MessageBoxKind kind,
                     std::string_view searchPath) {
  std::string helper = FindDialogHelper(searchPath);
  if (helper.empty()) return -1;
  std::string caption(captionUtf8), text(textUtf8);
  std::vector<std::string> args;
  if (helper.ends_with("/kdialog")) {
    const char* how = kind == MessageBoxKind::YesNo ? "--yesno" : kind == MessageBoxKind::Error ? "--error" : "--msgbox";
    args = {helper, "--title", caption, how, text};
    if (kind == MessageBoxKind::YesNo) args.insert(args.end(), {"--yes-label", "はい", "--no-label", "いいえ"});
  } else {
    const char* how = kind == MessageBoxKind::YesNo ? "--question" : kind == MessageBoxKind::Error ? "--error" : "--info";
    args = {helper, how, "--no-markup", "--title=" + caption, "--text=" + text};
    if (kind == MessageBoxKind::YesNo) args.insert(args.end(), {"--ok-label=はい", "--cancel-label=いいえ"});
  }
  int status = 0;
  if (!RunHelper(args, nullptr, &status) || !WIFEXITED(status)) return -1;
  // 0 is OK or Yes, 1 is No or the box closed; anything else means the
  // helper could not show the box at all (no display it can use).
  int code = WEXITSTATUS(status);
  if (code == 0) return 1;
  if (code == 1) return kind == MessageBoxKind::YesNo ? 0 : 1;
  return -1;
}

}  // namespace tv
