// qorpack: the game author's tool for pack archives and scrambled files.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/host_file_system.h"
#include "files/lzss.h"
#include "files/pack_format.h"
#include "files/scramble.h"
#include "files/shift_jis.h"
#include "tools/qorpack/pack_writer.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  qorpack pack [-k pack|ex|dx] [-o ARCHIVE] DIR   pack DIR into ARCHIVE (default DIR.dat beside it)\n"
    "  qorpack list ARCHIVE                            list the members\n"
    "  qorpack extract [-o DIR] ARCHIVE                unpack (default: the folder the archive stands for)\n"
    "  qorpack scramble FILE [OUT]                     scramble FILE (in place without OUT)\n"
    "  qorpack unscramble FILE [OUT]                   the reverse\n"
    "kinds: pack (qorupack, stored), ex (qorupkEx, LZSS, names up to 31 bytes),\n"
    "       dx (qorupkDx, LZSS, names up to 255 bytes); default ex, or dx when a name needs it\n";

// Returns 1 so that callers can use it as the exit status or add it to a count of failures.
int Fail(const std::string& message) {
  std::fprintf(stderr, "qorpack: %s\n", message.c_str());
  return 1;
}

// Replaces whatever `out` held. An empty file counts as read and gives no bytes.
bool Load(const fs::path& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

bool Store(const fs::path& path, const std::vector<uint8_t>& data) {
  return HostReplaceFile(path.string(), data.data(), data.size()) == 0;
}

// A host name as the archive names it: Shift-JIS, exactly.
bool SjisName(const std::string& utf8, std::string& sjis) {
  // Converting there and back shows whether a character was lost. `sjis` is filled in even when
  // the answer is false, so the result must be checked before it is used.
  sjis = SjisFromUtf8(utf8);
  return Utf8FromSjis(sjis) == utf8;
}

// A member name as a relative host path; empty when it would leave the
// folder (absolute, a drive, "..") and so cannot be unpacked safely.
fs::path SafeHostPath(const std::string& sjisName) {
  fs::path out;
  std::string part;
  auto flush = [&]() {
    // A leading, doubled or trailing separator shows up as an empty part and rejects the whole
    // name, as "a\\\\b" would with its two separators.
    if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos) return false;
    std::string utf8 = Utf8FromSjis(part);
    // The UTF-8 form is used only if it converts back to the same bytes; otherwise the part keeps
    // its raw bytes.
    out /= SjisFromUtf8(utf8) == part ? utf8 : part;
    part.clear();
    return true;
  };
  for (size_t i = 0; i < sjisName.size(); ++i) {
    auto c = static_cast<unsigned char>(sjisName[i]);
    // The second byte of a Shift-JIS character can be 0x5C, the code of the backslash, so both
    // bytes are taken together. Otherwise 0x95 0x5C, a single character, would be split into two
    // folders.
    if (IsSjisLead(c) && i + 1 < sjisName.size()) {
      part += sjisName[i];
      part += sjisName[++i];
    } else if (c == '\\' || c == '/') {
      if (!flush()) return {};
    } else if (c < 0x20) {
      return {};
    } else {
      part += sjisName[i];
    }
  }
  // The last part has no separator after it and is added here. An empty name fails at this point
  // too.
  if (!flush()) return {};
  return out;
}

std::optional<PackKind> KindNamed(const std::string& name) {
  if (name == "pack" || name == "qorupack") return PackKind::kPack;
  if (name == "ex" || name == "qorupkEx") return PackKind::kEx;
  if (name == "dx" || name == "qorupkDx") return PackKind::kDx;
  return std::nullopt;
}

// Drops a trailing separator. With "data/" the default output would otherwise be "data/.dat",
// inside the folder, instead of "data.dat" beside it.
fs::path Plain(fs::path p) {
  while (!p.empty() && !p.has_filename()) p = p.parent_path();
  return p;
}

int Pack(const std::vector<std::string>& args) {
  std::optional<PackKind> kind;
  fs::path output, dir;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-k" && i + 1 < args.size()) {
      if (!(kind = KindNamed(args[++i]))) return Fail("unknown kind: " + args[i]);
    } else if (args[i] == "-o" && i + 1 < args.size()) {
      output = args[++i];
    } else if (dir.empty()) {
      dir = Plain(args[i]);
    } else {
      return Fail("too many arguments");
    }
  }
  if (dir.empty()) return Fail("no directory given");
  if (!fs::is_directory(dir)) return Fail("not a directory: " + dir.string());
  if (output.empty()) output = dir.string() + ".dat";

  std::vector<fs::path> files;
  std::error_code error;
  // An error while listing also ends the loop, so it is looked at afterwards; otherwise a partial
  // list would be packed as if it were whole.
  for (auto it = fs::recursive_directory_iterator(dir, error); !error && it != fs::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file()) files.push_back(it->path());
  if (error) return Fail("cannot list " + dir.string() + ": " + error.message());
  // Directory iteration has no set order; sorting gives the same files the same order in the
  // archive on each run.
  std::sort(files.begin(), files.end());

  std::vector<PackSource> members;
  for (const fs::path& file : files) {
    // An archive from an earlier run may lie inside the folder and must not be packed into itself.
    // The existence test comes first because equivalent throws when the output is not there yet.
    if (fs::exists(output) && fs::equivalent(file, output)) continue;
    std::string name;
    // The path is converted part by part, so that "img/a.bmp" becomes "img\a.bmp" whatever
    // separator the host uses.
    for (const fs::path& part : fs::relative(file, dir)) {
      std::string sjis;
      if (!SjisName(part.string(), sjis)) return Fail("name has no Shift-JIS form: " + file.string());
      name += (name.empty() ? "" : "\\") + sjis;
    }
    PackSource source{name, {}};
    if (!Load(file, source.data)) return Fail("cannot read " + file.string());
    members.push_back(std::move(source));
  }
  // A kind given with -k wins even if a name is too long for it; WritePack then refuses and
  // nothing is written.
  PackKind chosen = kind.value_or(KindForNames(members));
  PackResult packed = WritePack(chosen, members);
  if (!packed.error.empty()) return Fail(packed.error);
  if (!Store(output, packed.bytes)) return Fail("cannot write " + output.string());
  std::printf("%s: %zu members, %s, %zu bytes\n", output.string().c_str(), members.size(), LayoutOf(chosen).magic, packed.bytes.size());
  return 0;
}

bool OpenArchive(const fs::path& path, std::vector<uint8_t>& bytes, std::optional<PackIndex>& index) {
  // The comma matters: Fail returns 1, which as a bool would mean success.
  if (!Load(path, bytes)) return Fail("cannot read " + path.string()), false;
  index = PackIndex::Parse(bytes);
  if (!index) return Fail("not a pack archive: " + path.string()), false;
  // The member count that follows the magic, lowest byte first. The cast on the last byte keeps
  // its shift out of the sign bit of an int. A mismatch only brings a warning, so the entries that
  // were found can still be used.
  uint32_t declared = bytes[8] | bytes[9] << 8 | bytes[10] << 16 | uint32_t(bytes[11]) << 24;
  if (declared != index->Entries().size())
    std::fprintf(stderr, "qorpack: %s: the directory ends early\n", path.string().c_str());
  return true;
}

std::optional<std::vector<uint8_t>> Content(const std::vector<uint8_t>& bytes, const PackEntry& e) {
  // Added in 64 bits, since a 32-bit sum could wrap: 0xFFFFFFF0 + 0x20 would become 0x10 and pass
  // the test.
  if (uint64_t(e.offset) + e.stored > bytes.size()) return std::nullopt;
  // The expanded size comes from the archive, so it is held against what the stored bytes could
  // yield at most before that much memory is allocated.
  if (e.Compressed() && e.size > LzssMaxExpandedSize(e.stored)) return std::nullopt;
  std::vector<uint8_t> out(e.size);
  if (!DecodeMember(e, {bytes.data() + e.offset, e.stored}, out.data())) return std::nullopt;
  return out;
}

int List(const std::vector<std::string>& args) {
  if (args.size() != 1) return Fail("list takes one archive");
  std::vector<uint8_t> bytes;
  std::optional<PackIndex> index;
  if (!OpenArchive(args[0], bytes, index)) return 1;
  std::printf("%s, %zu members\n", LayoutOf(index->Kind()).magic, index->Entries().size());
  // The first column is the expanded size, the second the size in the archive.
  for (const PackEntry& e : index->Entries())
    std::printf("%10u %10u %s%s\n", e.size, e.stored, Utf8FromSjis(e.name).c_str(), e.Compressed() ? "  (lzss)" : "");
  return 0;
}

// A member that cannot be unpacked is reported and skipped, and the rest are still written. The
// exit status is 1 if at least one failed.
int Extract(const std::vector<std::string>& args) {
  fs::path output, archive;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      output = args[++i];
    } else if (archive.empty()) {
      archive = args[i];
    } else {
      return Fail("too many arguments");
    }
  }
  if (archive.empty()) return Fail("no archive given");
  // The default folder is the archive's path without its extension: "game/data.dat" goes to
  // "game/data".
  if (output.empty()) output = fs::path(archive).replace_extension();
  std::vector<uint8_t> bytes;
  std::optional<PackIndex> index;
  if (!OpenArchive(archive, bytes, index)) return 1;
  int failures = 0;
  for (const PackEntry& e : index->Entries()) {
    fs::path relative = SafeHostPath(e.name);
    std::optional<std::vector<uint8_t>> content;
    if (relative.empty()) {
      failures += Fail("unsafe member name, skipped: " + Utf8FromSjis(e.name));
      continue;
    }
    if (!(content = Content(bytes, e))) {
      failures += Fail("broken member, skipped: " + Utf8FromSjis(e.name));
      continue;
    }
    fs::path target = output / relative;
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (!Store(target, *content)) failures += Fail("cannot write " + target.string());
  }
  return failures == 0 ? 0 : 1;
}

int ScrambleFile(const std::vector<std::string>& args, bool scramble) {
  if (args.empty() || args.size() > 2) return Fail("give FILE and optionally OUT");
  std::vector<uint8_t> data;
  if (!Load(args[0], data)) return Fail("cannot read " + args[0]);
  // The tag alone tells the two states apart, and the checks on it keep a file from being
  // scrambled twice or unscrambled without need.
  bool tagged = HasScrambleTag(data.data(), data.size());
  if (scramble) {
    if (tagged) return Fail(args[0] + " is already scrambled");
    // The tag goes in front only after scrambling, so it stays readable itself; the way back must
    // remove it before unscrambling.
    tv::Scramble(data.data(), data.size());
    data.insert(data.begin(), kScrambleTag, kScrambleTag + kScrambleTagSize);
  } else {
    if (!tagged) return Fail(args[0] + " is not scrambled");
    data.erase(data.begin(), data.begin() + kScrambleTagSize);
    tv::Unscramble(data.data(), data.size());
  }
  // The input has been read completely by now, so writing over the same file is possible.
  const std::string& out = args.size() == 2 ? args[1] : args[0];
  return Store(out, data) ? 0 : Fail("cannot write " + out);
}

}  // namespace

// Exit status 2 means the command line named no known command, while 1 comes from a command that
// failed. Help that was asked for goes to stdout with status 0.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "pack") return Pack(args);
  if (command == "list") return List(args);
  if (command == "extract") return Extract(args);
  if (command == "scramble") return ScrambleFile(args, true);
  if (command == "unscramble") return ScrambleFile(args, false);
  if (command == "-h" || command == "--help" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::fputs(kUsage, stderr);
  return 2;
}
