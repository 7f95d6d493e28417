/*
 * Runs a private Xvfb server, reads its screen from a frame buffer file and runs helper programs
 * against it. The constructor waits until the server has sent its display number through a pipe;
 * an empty display_ means that it did not start. Capture decodes the file without talking to the
 * server, while RunTool hands the display number to a child program. WaitForWindow polls with
 * xdotool through RunTool.
 */
#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace tv::test {
namespace fs = std::filesystem;

std::string FindTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string candidate = dir + "/" + name;
    // Empty PATH entries are skipped, not taken as the current directory.
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

bool XvfbServer::Available() { return !FindTool("Xvfb").empty(); }

XvfbServer::XvfbServer(int width, int height) {
  std::string xvfb = FindTool("Xvfb");
  if (xvfb.empty()) return;
  fbdir_ = fs::temp_directory_path() / ("tv-xvfb-" + std::to_string(getpid()) + "-" + std::to_string(width));
  fs::create_directories(fbdir_);
  int fds[2];
  if (pipe(fds) != 0) return;
  // With -displayfd the server picks a free display itself and writes its number to that
  // descriptor once it is ready. pipe sets no close-on-exec flag, so the write end stays open in
  // the child under the same number.
  std::vector<std::string> args = {xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                   std::to_string(width) + "x" + std::to_string(height) + "x24",
                                   "-fbdir", fbdir_.string(), "-nolisten", "tcp", "-noreset"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go, or the read below would never see end-of-file
  // when the server dies early.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // Waits up to ten seconds for each byte and stops at the newline: "7\n" gives the display ":7".
  while (pid_ > 0 && poll(&p, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status;
    // The server must be gone before its frame buffer folder is deleted.
    waitpid(pid_, &status, 0);
  }
  std::error_code ec;
  fs::remove_all(fbdir_, ec);
}

Screenshot XvfbServer::Capture() const {
  Screenshot shot;
  std::ifstream in(fbdir_ / "Xvfb_screen0", std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto field = [&](int i) -> uint32_t {
    const auto* b = reinterpret_cast<const unsigned char*>(data.data() + 4 * i);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  };
  // The highest field read below is 19, which ends at byte 80. A missing file reads as empty and
  // also yields the 0 x 0 picture here.
  if (data.size() < 100) return shot;
  // The frame buffer is an XWD image: a big-endian header, a colour map,
  // then the pixels.
  uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
  uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
  // Each colour map entry takes 12 bytes, so 256 colours put 3072 bytes between header and pixels.
  size_t offset = headerSize + size_t(colours) * 12;
  if (bitsPerPixel != 32 || data.size() < offset + size_t(bytesPerLine) * height) return shot;
  shot.width = int(width);
  shot.height = int(height);
  shot.pixels.resize(size_t(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Rows are found by bytesPerLine, since a stored row may be longer than its visible pixels.
      const auto* b = reinterpret_cast<const unsigned char*>(data.data() + offset + size_t(y) * bytesPerLine + 4 * x);
      // Order 0 is least significant byte first: 33 22 11 00 gives 0x112233, as 00 11 22 33 does
      // in the other order.
      uint32_t v = byteOrder == 0 ? (uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16)
                                  : (uint32_t(b[3]) | uint32_t(b[2]) << 8 | uint32_t(b[1]) << 16);
      shot.pixels[size_t(y) * width + x] = v & 0xFFFFFF;
    }
  }
  return shot;
}

int RunTool(const XvfbServer& server, const std::vector<std::string>& args, std::string* out) {
  // posix_spawn needs the full path. at(0) throws when args is empty.
  std::string tool = FindTool(args.at(0));
  if (tool.empty()) return -1;
  std::vector<std::string> a = args;
  a[0] = tool;
  std::vector<char*> argv;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  // The tool gets these two variables and nothing else, so the test's own DISPLAY cannot reach it.
  std::vector<std::string> envStrings = {"DISPLAY=" + server.Display(), "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While this end stays open the read loop cannot reach end-of-file.
  close(fds[1]);
  std::string text;
  char buf[512];
  ssize_t n;
  while (rc == 0 && (n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  close(fds[0]);
  if (rc != 0) return -1;
  int status = 0;
  // Waiting comes after the output is drained; a tool blocked on a full pipe would otherwise never
  // exit.
  waitpid(pid, &status, 0);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string WaitForWindow(const XvfbServer& server, const std::string& title) {
  for (int i = 0; i < 500; ++i) {
    std::string out;
    // xdotool matches the name as a regular expression; the anchors demand the whole title. A
    // non-zero exit only means another try, 20 ms later.
    if (RunTool(server, {"xdotool", "search", "--name", "^" + title + "$"}, &out) == 0 && !out.empty())
      return out.substr(0, out.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

}  // namespace tv::test
