/*
 * Checks how copies of one program find each other through a shared folder. Create answers true
 * when another guard already holds the name, and the later copy can then ask that holder to show
 * itself, which works only if the holder has called Listen. Several guards in one process stand in
 * for several copies of the program. The folder name depends on the process id alone, so tests run
 * in one process share it, and each removes it at the end to give the next an empty one.
 */
#include "frame/instance_guard.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace tv {
namespace {

std::string TempDir() {
  auto dir = std::filesystem::temp_directory_path() / ("tv-guard-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // create_directories is subject to the umask and leaves the mode of an existing folder alone, so
  // the mode is set outright. Create takes no lock in a folder that others can write to, and the
  // tests would then find no first copy.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  return dir.string();
}

TEST(InstanceGuard, TheNameIsTheProgramPathWithPlusForBackslash) {
  EXPECT_EQ(InstanceMutexName("Z:\\home\\u\\game\\player"), "Z:+home+u+game+player");
}

TEST(InstanceGuard, ASecondCopyFindsTheFirstAndAsksItToShow) {
  std::string dir = TempDir();
  std::atomic<int> requests{0};
  CInstanceGuard first(dir);
  ASSERT_FALSE(first.Create("Z:+games+a+player"));
  first.Listen([&] { ++requests; });

  CInstanceGuard second(dir);
  EXPECT_TRUE(second.Create("Z:+games+a+player"));
  EXPECT_TRUE(second.AskHolderToShow());
  // The count is read without waiting, so the callback must have run by the time AskHolderToShow
  // returns.
  EXPECT_EQ(requests.load(), 1);

  // Another game's name is free, and so is this one once the first ends.
  CInstanceGuard other(dir);
  EXPECT_FALSE(other.Create("Z:+games+b+player"));
  first.Release();
  CInstanceGuard third(dir);
  EXPECT_FALSE(third.Create("Z:+games+a+player"));
  std::filesystem::remove_all(dir);
}

TEST(InstanceGuard, NobodyListeningMeansTheRequestFails) {
  std::string dir = TempDir();
  CInstanceGuard first(dir);
  ASSERT_FALSE(first.Create("Z:+quiet"));
  CInstanceGuard second(dir);
  EXPECT_TRUE(second.Create("Z:+quiet"));
  // Create found the held name, but first never called Listen, so there is nobody to take the
  // request.
  EXPECT_FALSE(second.AskHolderToShow());
  std::filesystem::remove_all(dir);
}

TEST(InstanceGuard, LongNamesStillKeepGamesApart) {
  std::string dir = TempDir();
  // 400 characters are more than the 255 bytes common Linux file systems allow in a file name. The
  // two names differ only in the last character, so simply cutting them short would make them the
  // same game.
  std::string a(400, 'a'), b = a;
  b.back() = 'b';
  CInstanceGuard ga(dir), gb(dir);
  EXPECT_FALSE(ga.Create(a));
  EXPECT_FALSE(gb.Create(b));
  CInstanceGuard again(dir);
  EXPECT_TRUE(again.Create(a));
  std::filesystem::remove_all(dir);
}

TEST(InstanceGuard, AFolderOthersCanWriteToIsNotTrusted) {
  auto dir = std::filesystem::temp_directory_path() / ("tv-guard-open-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Set explicitly because the umask would normally take the write bits for others away from a new
  // folder.
  std::filesystem::permissions(dir, std::filesystem::perms::all, std::filesystem::perm_options::replace);
  CInstanceGuard a(dir.string()), b(dir.string());
  EXPECT_FALSE(a.Create("Z:+x"));
  EXPECT_FALSE(b.Create("Z:+x"));  // no lock taken: both run
  std::filesystem::remove_all(dir);
}

TEST(InstanceGuard, NoLockFileOutlivesItsGame) {
  std::string dir = TempDir();
  auto locks = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.path().extension() == ".lock";
    return n;
  };
  {
    CInstanceGuard g(dir);
    ASSERT_FALSE(g.Create("Z:+ended"));
    EXPECT_EQ(locks(), 1);
  }
  EXPECT_EQ(locks(), 0) << "a copy that ends removes its lock file";

  // A copy that was killed left its files; nobody holds or hears them. A
  // held one stays.
  { std::ofstream(std::filesystem::path(dir) / "Z:+killed.lock"); }
  const std::string socketPath = dir + "/0123456789abcdef.sock";
  {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Closing a bound Unix socket does not remove its path, so the file stays behind with nobody
    // listening, as after a kill.
    close(fd);
    // Access and modification time both become 1000 seconds after the epoch, so the socket file
    // looks long abandoned rather than just being set up.
    timespec old[2] = {{1000, 0}, {1000, 0}};
    utimensat(AT_FDCWD, socketPath.c_str(), old, AT_SYMLINK_NOFOLLOW);
  }
  CInstanceGuard running(dir);
  ASSERT_FALSE(running.Create("Z:+running"));
  CInstanceGuard next(dir);
  ASSERT_FALSE(next.Create("Z:+next"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir) / "Z:+killed.lock"));
  EXPECT_FALSE(std::filesystem::exists(socketPath));
  // The two left belong to running and next, which are both still held.
  EXPECT_EQ(locks(), 2);
  CInstanceGuard again(dir);
  EXPECT_TRUE(again.Create("Z:+running")) << "the running copy is still found";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tv
