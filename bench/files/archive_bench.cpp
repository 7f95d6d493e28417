// Reading 1,000 members of a 10,000-member archive against reading the same
// files loose.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "files/archive_search.h"
#include "files/file.h"
#include "files/paths.h"
#include "tools/qorpack/pack_writer.h"

namespace {

constexpr int kMembers = 10000;
constexpr int kReads = 1000;

// Five digits with leading zeros: 42 gives "f00042.bin".
std::string MemberName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "f%05d.bin", i);
  return name;
}

// One game folder for the whole run: loose\ holds the files, and the
// archives packed.dat (stored) and lzss.dat (compressed) hold the same.
class Game {
 public:
  // The first benchmark that runs builds the folder, before its timed loop starts; later ones
  // share it. The destructor removes it at normal process exit.
  static Game& Get() {
    static Game game;
    return game;
  }
  ~Game() { std::filesystem::remove_all(root_); }

 private:
  // The same text goes to the loose file and into the member list, so all variants read identical
  // bytes. The fixed seed gives the same contents on every run.
  Game() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tv-files-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the writable buffer of pattern.
    root_ = ::mkdtemp(pattern.data());
    std::filesystem::create_directory(root_ / "loose");
    std::mt19937 random(1);
    std::vector<tv::PackSource> members;
    for (int i = 0; i < kMembers; ++i) {
      // Script-like text of 1 to 4 KiB.
      std::string text;
      // Between 1024 and 4095 bytes; the loop adds whole lines, so the text may end slightly above
      // size.
      size_t size = 1024 + random() % 3072;
      while (text.size() < size) text += "line " + std::to_string(random() % 100) + " of a scenario\r\n";
      std::ofstream(root_ / "loose" / MemberName(i), std::ios::binary) << text;
      members.push_back({MemberName(i), std::vector<uint8_t>(text.begin(), text.end())});
    }
    for (auto [name, kind] : {std::pair{"packed.dat", tv::PackKind::kPack}, std::pair{"lzss.dat", tv::PackKind::kEx}}) {
      tv::PackResult archive = tv::WritePack(kind, members);
      std::ofstream(root_ / name, std::ios::binary).write(reinterpret_cast<const char*>(archive.bytes.data()), archive.bytes.size());
    }
    // A game folder as shipped: nothing in it changed a moment ago.
    auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // This has to follow the last write, because creating a file renews the time of its folder.
    // The empty name stands for the game folder itself.
    for (const char* name : {"packed.dat", "lzss.dat", "loose", ""}) std::filesystem::last_write_time(root_ / name, past);
    tv::SetCurrentDirectory(tv::SystemPathFromHost(root_.string()));
  }
  std::filesystem::path root_;
};

// Reads every tenth member, f00000, f00010 up to f09990, so the reads spread over the whole
// archive. The names are built before the timed loop. No folder is called "packed" or "lzss", so
// those names can only be met from the archives.
void ReadAll(benchmark::State& state, const char* folder) {
  Game::Get();
  std::vector<std::string> names;
  for (int i = 0; i < kReads; ++i) names.push_back(std::string(folder) + "\\" + MemberName(i * (kMembers / kReads)));
  tv::CFile f;
  for (auto _ : state) {
    for (const std::string& name : names) {
      if (f.Read(name.c_str()) != tv::kReadOk) state.SkipWithError("read failed");
      benchmark::DoNotOptimize(f.GetMemory());
    }
  }
  state.SetItemsProcessed(state.iterations() * kReads);
}

void BM_Loose(benchmark::State& state) { ReadAll(state, "loose"); }
void BM_Archive(benchmark::State& state) { ReadAll(state, "packed"); }
void BM_ArchiveLzss(benchmark::State& state) { ReadAll(state, "lzss"); }

// The search alone without the directory cache: every read reads the
// archive's directory again.
void BM_ArchiveSearchUncached(benchmark::State& state) {
  Game::Get();
  std::vector<std::string> names;
  for (int i = 0; i < kReads; ++i) names.push_back(tv::MakeFullPath("packed\\" + MemberName(i * (kMembers / kReads))));
  for (auto _ : state) {
    for (const std::string& name : names) {
      // A hit comes with an open descriptor, which is closed below; otherwise each pass would
      // leave 1,000 of them open.
      std::optional<tv::ArchiveHit> hit = tv::FindInArchives(name, nullptr);
      if (!hit) state.SkipWithError("not found");
      else tv::HostClose(hit->fd);
    }
  }
  state.SetItemsProcessed(state.iterations() * kReads);
}

BENCHMARK(BM_Loose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Archive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveLzss)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveSearchUncached)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
