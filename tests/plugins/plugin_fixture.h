// The engine in process with a display over the fake device, a game folder
// as the current directory, and the test plug-ins at hand.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "base/error_log.h"
#include "graphics/display.h"
#include "runtime/core_builtins.h"
#include "runtime/game_scenario.h"
#include "runtime/platform_settings.h"
#include "runtime/plugin_import.h"
#include "tests/graphics/fake_display_device.h"
#include "tests/plugins/probe_state.h"
#include "tests/runtime/game_folder.h"

namespace tv::test {

inline std::string ProbePath(std::string_view name) { return std::string(TV_PROBE_DIR) + "/" + std::string(name) + ".so"; }

class PluginTest : public ::testing::Test {
 protected:
  PluginTest() : saved_(Settings()) {
    std::memset(HostPtr(GameFlagBank(0)), 0, 4 * kGameFlagWords);
    SetInstalledPluginFolders({(folder.Path() / "no-installed-plug-ins").string()});
  }
  ~PluginTest() override {
    DestroyGameEngine();
    display_.reset();
    CDirectDraw::SetCurrent(nullptr);
    SetInstalledPluginFolders({});
    Settings() = saved_;
  }

  // A 640 x 480 window on a 32-bit desktop.
  void StartDisplay() {
    display_ = std::make_unique<CDirectDraw>();
    CDirectDraw::SetCurrent(display_.get());
    display_->SetPlatform(&device_);
    display_->SetDisplay(1, 640, 480, 32);
    ASSERT_EQ(display_->Initialize(0), 0);
  }
  CDirectDraw& Display() { return *display_; }

  // A script with CR LF line ends.
  void Script(const std::string& name, const std::string& source) { folder.Write(name, WithCrLf(source)); }
  // A test plug-in copied into the game folder under `as`.
  void Place(std::string_view probe, std::string_view as) {
    std::filesystem::create_directories(folder.Path(as).parent_path());
    std::filesystem::copy_file(ProbePath(probe), folder.Path(as), std::filesystem::copy_options::overwrite_existing);
  }
  // Loads "script/gamestart.c" in a new game engine and runs it to its end;
  // the load result.
  int RunGame(int mostFrames = 20) {
    CScriptEngine& game = CreateGameEngine();
    const int r = game.LoadScript("script/gamestart.c", false);
    for (int frames = 0; r == 0 && frames < mostFrames && game.RunScript() != 0; ++frames) {
    }
    return r;
  }
  static int32_t Flag(int i) { return LoadWord(GameFlagBank(0) + 4 * i); }

  GameFolder folder;
  BoxCatcher boxes;

 private:
  PlatformSettings saved_;
  testing::FakeDisplayDevice device_;
  std::unique_ptr<CDirectDraw> display_;
};

// The probe loaded from `hostPath`, while it is loaded; null otherwise.
inline const ProbeState* LoadedProbe(const std::filesystem::path& hostPath) {
  void* handle = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return nullptr;
  auto* state = static_cast<const ProbeState*>(dlsym(handle, "probe_state"));
  dlclose(handle);  // the engine's own reference keeps it loaded
  return state;
}

}  // namespace tv::test
