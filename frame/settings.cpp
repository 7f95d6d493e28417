/*
 * Keeps the settings text as raw lines and interprets them again at each lookup, so that setting
 * one value leaves comments and the other entries in place. Load passes the file's text to Parse,
 * and Get and Set both locate their line through FindSection and FindKey. ResolveSettings picks
 * and checks a value for each table entry and may put option values back with Set. That changes
 * memory only; Save writes the lines to the path Load stored.
 */
#include "frame/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tv {
namespace {

// The result is a view into the caller's text and lives no longer than that text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The game folder of a section line "[...]", or nothing for other lines.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trim(line);
  // The size test comes first: a lone "[" is its own first and last character only if it were "]"
  // too, but a shorter line would make size() - 2 wrap.
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return Trim(line.substr(1, line.size() - 2));
}

bool SplitEntry(std::string_view line, std::string_view* key, std::string_view* value) {
  line = Trim(line);
  if (line.empty() || line.front() == '#' || line.front() == ';') return false;
  // The first "=" splits the line, so "a = b=c" gives key "a" and value "b=c". A "#" after the
  // value is part of the value.
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  *key = Trim(line.substr(0, eq));
  *value = Trim(line.substr(eq + 1));
  return !key->empty();
}

bool MakeFolders(const std::string& path) {
  // Starting at 1 skips the root slash. "/a/b/x.ini" makes "/a", then "/a/b"; the last part is the
  // file and is not made.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string dir = path.substr(0, slash);
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

std::string SettingsFile::DefaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored and HOME is tried instead.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/tamvero/settings.ini";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/tamvero/settings.ini";
  return {};
}

void SettingsFile::Load(const std::string& path) {
  path_ = path;
  std::ifstream in(path, std::ios::binary);
  // A stream that did not open yields no characters, so the lines end up empty while path_ is kept
  // for a later Save.
  Parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

void SettingsFile::Parse(std::string_view text) {
  lines_.clear();
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    // Without this stop, npos + 1 would wrap to 0, remove nothing and loop forever.
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

bool SettingsFile::FindSection(std::string_view game, int* begin, int* end) const {
  int start = -2;
  if (game.empty()) start = -1;
  for (int i = 0; i < int(lines_.size()); ++i) {
    std::optional<std::string_view> s = SectionOf(lines_[i]);
    if (!s) continue;
    if (start != -2) {
      *begin = start;
      *end = i;
      return true;
    }
    if (*s == game) start = i;
  }
  if (start == -2) return false;
  *begin = start;
  *end = int(lines_.size());
  return true;
}

std::optional<int> SettingsFile::FindKey(int begin, int end, std::string_view key) const {
  std::optional<int> found;
  for (int i = begin + 1; i < end; ++i) {
    std::string_view k, v;
    if (SplitEntry(lines_[i], &k, &v) && k == key) found = i;  // the last one counts
  }
  return found;
}

std::optional<std::string> SettingsFile::Get(std::string_view game, std::string_view key) const {
  auto lookup = [&](std::string_view section) -> std::optional<std::string> {
    int begin = 0, end = 0;
    if (!FindSection(section, &begin, &end)) return std::nullopt;
    std::optional<int> i = FindKey(begin, end, key);
    if (!i) return std::nullopt;
    std::string_view k, v;
    SplitEntry(lines_[*i], &k, &v);
    return std::string(v);
  };
  if (!game.empty()) {
    // An empty value in the game's section still counts as found and hides the common one.
    if (std::optional<std::string> v = lookup(game)) return v;
  }
  return lookup({});
}

void SettingsFile::Set(std::string_view game, std::string_view key, std::string_view value) {
  std::string entry = std::string(key) + " = " + std::string(value);
  int begin = 0, end = 0;
  if (!FindSection(game, &begin, &end)) {
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + std::string(game) + "]");
    lines_.push_back(entry);
    return;
  }
  if (std::optional<int> i = FindKey(begin, end, key)) {
    // FindKey gives the last duplicate, the same line Get reads, so the new value takes effect.
    lines_[*i] = entry;
    return;
  }
  // After the section's last entry, before the blank lines that end it.
  int at = end;
  while (at > begin + 1 && Trim(lines_[at - 1]).empty()) --at;
  // With "[g]", "a = 1", "", "[h]" the end is 3, at drops to 2, and the entry lands before the
  // blank line. The bound begin + 1 keeps it below the header.
  lines_.insert(lines_.begin() + at, entry);
}

std::string SettingsFile::Text() const {
  std::string out;
  for (const std::string& line : lines_) out += line + "\n";
  return out;
}

bool SettingsFile::Save() const {
  if (path_.empty() || !MakeFolders(path_)) return false;
  // The temporary file is in the same folder, so rename can replace the old file in one step;
  // until then the old settings stay whole.
  std::string temp = path_ + ".new";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) return false;
  std::string text = Text();
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose stands first so that the file is closed even after a short write. Buffered bytes may
  // fail only here, so its result counts too.
  ok = std::fclose(f) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path_.c_str()) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

std::string ResolveSetting(const std::optional<std::string>& option, const char* environmentName,
                           const SettingsFile& file, std::string_view game, std::string_view key,
                           std::string_view fallback) {
  if (option) return *option;
  // A variable set to nothing counts as unset, whereas an empty option or file value is taken as
  // it is.
  if (const char* e = environmentName ? std::getenv(environmentName) : nullptr; e != nullptr && *e != '\0') return e;
  if (std::optional<std::string> v = file.Get(game, key)) return *v;
  return std::string(fallback);
}

std::optional<std::string> CheckedSettingValue(const SettingDef& def, std::string_view value) {
  if (def.IsSwitch()) {
    // Every accepted spelling becomes "1" or "0", so callers compare with those alone. Case
    // matters: "ON" is refused.
    for (std::string_view on : {"1", "yes", "on", "true"}) {
      if (value == on) return "1";
    }
    for (std::string_view off : {"0", "no", "off", "false"}) {
      if (value == off) return "0";
    }
    return std::nullopt;
  }
  // The default holds even where it is none of the choices ("": the build's own).
  if (def.choices.empty() || value == def.fallback) return std::string(value);
  // For "1|2|3" and "2", the first round compares "1" and leaves "2|3"; the second compares "2"
  // and accepts it.
  for (std::string_view rest = def.choices; !rest.empty();) {
    size_t bar = rest.find('|');
    if (rest.substr(0, bar) == value) return std::string(value);
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
  }
  return std::nullopt;
}

namespace {

// "1, 2 or 3".
std::string ChoicesText(const SettingDef& def) {
  std::string all(def.IsSwitch() ? "1|0" : def.choices), out;
  size_t bar, start = 0;
  while ((bar = all.find('|', start)) != std::string::npos) {
    out += (out.empty() ? "" : ", ") + all.substr(start, bar - start);
    start = bar + 1;
  }
  return out + (out.empty() ? "" : " or ") + all.substr(start);
}

}  // namespace

SettingValues ResolveSettings(std::span<const SettingDef> table, const SettingValues& options, SettingsFile& file,
                              std::string_view game, std::vector<std::string>* problems, bool* changed) {
  SettingValues out;
  if (changed) *changed = false;
  for (const SettingDef& def : table) {
    auto given = options.find(def.key);
    std::optional<std::string> option;
    if (given != options.end()) option = given->second;
    // getenv needs a terminating zero, which a string_view does not promise, hence the copy.
    std::string environment(def.environment);
    std::string text = ResolveSetting(option, environment.empty() ? nullptr : environment.c_str(), file, game,
                                      def.key, def.fallback);
    std::optional<std::string> value = CheckedSettingValue(def, text);
    if (!value) {
      if (problems) {
        std::string used = def.fallback.empty() ? "the default" : std::string(def.fallback);
        problems->push_back(std::string(def.key) + " " + text + " is not " + ChoicesText(def) + "; " + used + " is used");
      }
      // A switch's fallback such as "yes" becomes "1" here; one that is neither on nor off is kept
      // unchanged.
      value = CheckedSettingValue(def, def.fallback).value_or(std::string(def.fallback));
    } else if (option && def.remembered) {
      // Only a valid value that came from an option gets here; values from the environment are not
      // stored.
      file.Set(game, def.key, *value);
      if (changed) *changed = true;
    }
    out[std::string(def.key)] = *value;
  }
  return out;
}

}  // namespace tv
