// End-to-end runs of the real player: a game folder made by the test, the
// player started in it with a timeout, and what the game wrote read back.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::test {

// A fresh folder under the system's temporary directory, removed with the
// object (kept when TV_KEEP_GAME_FOLDERS is set, for looking at a failure).
class GameFolder {
 public:
  explicit GameFolder(std::string_view name);
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Writes bytes as they are; folders are made on the way.
  void Write(std::string_view relative, std::string_view bytes) const;
  // A script: UTF-8 source stored as Shift-JIS with CR LF line ends, as
  // the game's own files are.
  void WriteScript(std::string_view relative, std::string_view utf8Source) const;
  bool Exists(std::string_view relative) const;
  std::optional<std::string> Read(std::string_view relative) const;
  // A game-flag file: 1024 little-endian words (empty when missing or short).
  std::vector<int32_t> ReadFlags(std::string_view relative) const;
  // Lines of a Shift-JIS text file written by the system, as UTF-8.
  std::vector<std::string> ReadTextLines(std::string_view relative) const;

 private:
  std::filesystem::path path_;
};

struct RunOptions {
  std::chrono::milliseconds timeout{10000};
  std::vector<std::string> arguments;         // after the program name
  std::map<std::string, std::string> environment;  // added to (or replacing) the test's own
  std::vector<std::string> unset;              // taken out of the environment
  bool headless = true;                        // SDL's dummy video and audio drivers
  bool inFolder = true;                        // start in the game folder (else pass it as DIR)
  std::vector<std::string> wrapper;            // a program that runs the player (e.g. as another user)
};
// The player's settings file lives in the game folder's ".config" (as
// XDG_CONFIG_HOME), so no run reads or writes the user's own.

struct PlayerRun {
  int exitCode = -1;    // -1 when it did not end by itself
  bool timedOut = false;
  std::string output;   // standard output and standard error
};

std::string PlayerPath();

PlayerRun RunPlayer(const GameFolder& game, const RunOptions& options = {});

// Starts the player and returns at once; Wait collects it.
class PlayerProcess {
 public:
  PlayerProcess(const GameFolder& game, const RunOptions& options = {});
  ~PlayerProcess();
  PlayerProcess(const PlayerProcess&) = delete;
  PlayerProcess& operator=(const PlayerProcess&) = delete;

  int Pid() const { return pid_; }
  bool Running();
  // Asks the player to end, as a desktop session does at log-out.
  void Terminate();
  void Signal(int signal);
  PlayerRun Wait(std::chrono::milliseconds timeout);

 private:
  int pid_ = -1;
  std::filesystem::path outputFile_;
  std::optional<PlayerRun> done_;
};

}  // namespace tv::test
