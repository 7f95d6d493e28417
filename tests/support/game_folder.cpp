/*
 * Makes a temporary game folder, starts the player on it as a child process, and turns the files
 * and output left behind into strings, words and lines. RunPlayer starts and waits in one call,
 * while a PlayerProcess lets a test poll or signal in between. Running notices a normal end: it
 * reaps the child and stores the result in done_, which Wait then returns. The game folder has to
 * outlive the player that runs in it.
 */
#include "tests/support/game_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "files/shift_jis.h"

extern char** environ;

namespace tv::test {
namespace fs = std::filesystem;

namespace {

// Together with the process id this keeps folders apart when one test process makes several with
// the same name.
std::atomic<int> folderCount{0};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

GameFolder::GameFolder(std::string_view name) {
  path_ = fs::temp_directory_path() /
          ("tv-game-" + std::string(name) + "-" + std::to_string(getpid()) + "-" + std::to_string(folderCount++));
  // A kept folder from an earlier process with the same id would otherwise leak its files into
  // this run.
  fs::remove_all(path_);
  fs::create_directories(path_ / "script");
}

GameFolder::~GameFolder() {
  if (std::getenv("TV_KEEP_GAME_FOLDERS") == nullptr) {
    // The error_code form reports failure without throwing, which a destructor must not do.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
}

void GameFolder::Write(std::string_view relative, std::string_view bytes) const {
  fs::path p = path_ / relative;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

void GameFolder::WriteScript(std::string_view relative, std::string_view utf8Source) const {
  std::string crlf;
  for (char c : utf8Source) {
    // Expects bare LF in the source; text that already has CR LF would end up with two CRs. Going
    // byte by byte is fine because 0x0A never occurs inside a multi-byte UTF-8 character.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  Write(relative, SjisFromUtf8(crlf));
}

bool GameFolder::Exists(std::string_view relative) const { return fs::exists(path_ / relative); }

std::optional<std::string> GameFolder::Read(std::string_view relative) const {
  if (!Exists(relative)) return std::nullopt;
  return Slurp(path_ / relative);
}

std::vector<int32_t> GameFolder::ReadFlags(std::string_view relative) const {
  std::optional<std::string> bytes = Read(relative);
  if (!bytes || bytes->size() < 4096) return {};
  std::vector<int32_t> words(1024);
  for (size_t i = 0; i < 1024; ++i) {
    // Unsigned bytes matter: a plain char of 0xFF could sign-extend over the higher bits. The
    // bytes FE FF FF FF give 0xFFFFFFFE, which is -2.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes->data() + 4 * i);
    words[i] = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  }
  return words;
}

std::vector<std::string> GameFolder::ReadTextLines(std::string_view relative) const {
  std::vector<std::string> lines;
  std::optional<std::string> bytes = Read(relative);
  if (!bytes) return lines;
  std::istringstream in(Utf8FromSjis(*bytes));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string PlayerPath() { return TV_PLAYER_PATH; }

PlayerProcess::PlayerProcess(const GameFolder& game, const RunOptions& options) {
  // The output goes beside the folder, not into it, so a test finds no extra file among the game's
  // own. GameFolder therefore does not remove it; ~PlayerProcess does.
  outputFile_ = game.Path().parent_path() / (game.Path().filename().string() + ".out");
  // The wrapper's first word, if there is one, becomes argv[0]. posix_spawn does not search PATH,
  // so it has to be a path.
  std::vector<std::string> args = options.wrapper;
  args.push_back(PlayerPath());
  if (!options.inFolder) args.push_back(game.Path().string());
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());

  // Later steps win: the test's own environment, the fixed settings, options.environment, then
  // options.unset. A test can thus replace the dummy drivers or remove any variable set here.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    size_t eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  if (options.headless) {
    env["SDL_VIDEODRIVER"] = "dummy";
    env["SDL_AUDIODRIVER"] = "dummy";
  }
  env["XDG_CONFIG_HOME"] = (game.Path() / ".config").string();
  for (const auto& [k, v] : options.environment) env[k] = v;
  for (const std::string& k : options.unset) env.erase(k);
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);

  // These arrays only borrow the strings' buffers, so args and envStrings must stay unchanged
  // until posix_spawn has returned.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Duplicating the descriptor, instead of opening the file again, gives both streams one file
  // offset, so neither overwrites the other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  if (options.inFolder) posix_spawn_file_actions_addchdir_np(&actions, game.Path().c_str());
  pid_t pid = -1;
  // On failure pid_ stays -1; Running takes that as not running, and Wait reports that the player
  // could not be started.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

PlayerProcess::~PlayerProcess() {
  // A zero timeout kills a player that is still running and reaps it before its output file is
  // removed.
  if (!done_) Wait(std::chrono::milliseconds(0));
  std::error_code ec;
  fs::remove(outputFile_, ec);
}

bool PlayerProcess::Running() {
  // Once the child is reaped its id may go to another process, so it must not be waited for again.
  if (done_ || pid_ < 0) return false;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
  PlayerRun run;
  // Death by a signal, or a failed waitpid, gives -1 as well.
  run.exitCode = r == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = Slurp(outputFile_);
  done_ = run;
  return false;
}

void PlayerProcess::Terminate() { Signal(SIGTERM); }

void PlayerProcess::Signal(int signal) {
  // If the child ends just after this check it is still unreaped, so its id cannot yet belong to
  // another process.
  if (Running()) kill(pid_, signal);
}

PlayerRun PlayerProcess::Wait(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Running()) {
    // Tested only after Running, so a player that has already ended keeps its own exit code even
    // with a timeout of 0.
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
      PlayerRun run;
      run.timedOut = true;
      run.output = Slurp(outputFile_);
      done_ = run;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Both ways out of the loop for a started player set done_, so it is empty here only when the
  // spawn failed.
  if (!done_) {
    PlayerRun failed;
    failed.output = "player could not be started: " + PlayerPath();
    done_ = failed;
  }
  return *done_;
}

PlayerRun RunPlayer(const GameFolder& game, const RunOptions& options) {
  PlayerProcess p(game, options);
  return p.Wait(options.timeout);
}

}  // namespace tv::test
