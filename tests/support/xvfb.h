// A private X server for tests that need a real display: Xvfb on a free
// display number, its screen readable as pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tv::test {

struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

class XvfbServer {
 public:
  // True when Xvfb is installed.
  static bool Available();

  XvfbServer(int width = 1024, int height = 768);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Ok() const { return !display_.empty(); }
  // The value for DISPLAY, e.g. ":7".
  const std::string& Display() const { return display_; }
  Screenshot Capture() const;

 private:
  int pid_ = -1;
  std::string display_;
  std::filesystem::path fbdir_;
};

// Runs a helper program (xdotool, ...) against the server; its exit code,
// and what it printed in *out when given.
int RunTool(const XvfbServer& server, const std::vector<std::string>& args, std::string* out = nullptr);
// The program's full path found in PATH, or empty.
std::string FindTool(const std::string& name);
// The id of the window titled exactly `title` once it exists; empty when it
// has not appeared within ten seconds.
std::string WaitForWindow(const XvfbServer& server, const std::string& title);

}  // namespace tv::test
