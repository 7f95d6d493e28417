/*
 * Loads a plug-in library, checks the function list it hands out against the memory the library is
 * mapped into, and registers the functions with the manager. Load then passes the plug-in the SDK
 * record, the window and the current directory through whichever optional entries it exports.
 * Finished modules are also listed process-wide, which lets InLoadedPlugin answer for an address
 * and ResendSdkRecord reach them all.
 */
#include "runtime/plugin_module.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "files/paths.h"
#include "runtime/platform_settings.h"
#include "sdk/tamvero_plugin.h"

namespace tv {
namespace {

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#else
constexpr uint16_t kMachine = EM_NONE;
#endif

// Bounds the scan: a list with no terminating pair within this many entries is refused.
constexpr size_t kMostFunctions = 1u << 16;

// Borrowed pointers: Load adds a module when it is complete, and the destructor takes it out.
std::vector<LoadedPlugin*>& Loaded() {
  static std::vector<LoadedPlugin*> loaded;
  return loaded;
}

// The memory a library is mapped into: its loaded segments.
struct Segment {
  uintptr_t start, end;
  bool executable;
};

struct SegmentSearch {
  uintptr_t base;
  const char* name;
  std::vector<Segment> found;
};

// Finds the library among the loaded objects by base address and name, then collects its readable
// segments; returning 1 stops the walk. On failure the result is empty, which makes the function
// list check fail too.
std::vector<Segment> SegmentsOf(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return {};
  SegmentSearch search{map->l_addr, map->l_name, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<SegmentSearch*>(data);
        if (info->dlpi_addr != s->base || info->dlpi_name == nullptr || std::strcmp(info->dlpi_name, s->name) != 0)
          return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& p = info->dlpi_phdr[i];
          if (p.p_type != PT_LOAD || (p.p_flags & PF_R) == 0) continue;
          uintptr_t start = info->dlpi_addr + p.p_vaddr;
          s->found.push_back({start, start + p.p_memsz, (p.p_flags & PF_X) != 0});
        }
        return 1;
      },
      &search);
  return search.found;
}

bool Inside(const std::vector<Segment>& segments, uintptr_t at, size_t length, bool executable = false) {
  return std::any_of(segments.begin(), segments.end(), [&](const Segment& s) {
    // Comparing the length with the space left avoids an overflow in at + length. In a segment
    // from 100 to 200, 10 bytes at 190 fit and 11 do not.
    return at >= s.start && at <= s.end && length <= s.end - at && (!executable || s.executable);
  });
}

// A name that ends inside the library's memory.
bool NameInside(const std::vector<Segment>& segments, const char* name) {
  auto at = reinterpret_cast<uintptr_t>(name);
  for (const Segment& s : segments) {
    if (at < s.start || at >= s.end) continue;
    // The search for the terminator stops at the segment's end, so an unterminated name is not
    // read past mapped memory.
    return std::memchr(name, 0, s.end - at) != nullptr;
  }
  return false;
}

// The function list, when every pair up to the terminating one and every
// name and function lie in the library; empty otherwise.
bool ReadFunctionList(const std::vector<Segment>& segments, const TvFunction* list, std::vector<TvFunction>* out) {
  for (size_t i = 0; i < kMostFunctions; ++i) {
    const TvFunction* pair = list + i;
    // The pair itself must be in bounds before its fields are read. The terminating pair needs
    // only a null function; its name is not looked at.
    if (!Inside(segments, reinterpret_cast<uintptr_t>(pair), sizeof *pair)) return false;
    if (pair->function == nullptr) return true;
    if (!NameInside(segments, pair->name) ||
        !Inside(segments, reinterpret_cast<uintptr_t>(pair->function), 1, true))
      return false;
    out->push_back(*pair);
  }
  return false;
}

}  // namespace

// Reads just the ELF header, so no code of the file runs. It must be a shared object with this
// program's word size and machine, little-endian; a file shorter than the header is refused.
bool IsLoadableElf(const std::string& hostPath) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ElfW(Ehdr) header;
  const bool whole = read(fd, &header, sizeof header) == static_cast<ssize_t>(sizeof header);
  close(fd);
  return whole && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
         header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
         header.e_ident[EI_DATA] == ELFDATA2LSB && header.e_type == ET_DYN && header.e_machine == kMachine;
}

// Plug-in entries take their arguments as a pointer to words in script memory, so the value is put
// there for the length of the call. If the words cannot be allocated, the entry is not called and
// the result is 0.
int32_t CallPluginEntry(void* entry, int32_t word) {
  ScriptMemory& memory = ScriptMemory::Instance();
  // A few words, so an entry that reads past word 0 reads zeros.
  Addr words = memory.Allocate(16);
  if (words == 0) return 0;
  StoreWord(words, word);
  const int32_t r = reinterpret_cast<BuiltinHandler>(entry)(static_cast<int32_t*>(HostPtr(words)));
  memory.Free(words);
  return r;
}

int LoadedPlugin::Load(CScriptManager& manager, const std::string& hostPath, std::string fullPath, int32_t level,
                       Addr sdk) {
  void* handle = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return kPluginUnloadable;
  // From here the module owns the handle, so each early return below closes the library through
  // the destructor.
  std::unique_ptr<LoadedPlugin> module(new LoadedPlugin(level, handle, std::move(fullPath)));

  using Inquire = const TvFunction* (*)(int32_t*);
  auto inquire = reinterpret_cast<Inquire>(dlsym(handle, "InquireFunction"));
  if (inquire == nullptr) return kPluginNoInquire;
  Addr none = ScriptMemory::Instance().Allocate(16);
  const TvFunction* list = inquire(static_cast<int32_t*>(HostPtr(none)));
  ScriptMemory::Instance().Free(none);
  const std::vector<Segment> segments = SegmentsOf(handle);
  std::vector<TvFunction> functions;
  if (list == nullptr || !ReadFunctionList(segments, list, &functions)) return kPluginNoInquire;
  for (const Segment& g : segments) module->memory_.push_back({g.start, g.end, g.executable});

  // Names are registered only after the whole list has passed, so a refused plug-in leaves none
  // behind. The shared number is what RemovePluginFunctions later selects them by.
  const int number = manager.NextPluginModule();
  for (const TvFunction& f : functions) manager.names().RegisterPluginFunction(f.name, f.function, number);

  module->sdk_ = sdk;
  if (void* e = dlsym(handle, "SetScriptSDK")) CallPluginEntry(e, static_cast<int32_t>(sdk));
  if (void* e = dlsym(handle, "fInitHWND")) CallPluginEntry(e, static_cast<int32_t>(Hooks().MainWindow()));
  // A plug-in may keep the address, so the text lives as long as the module.
  const std::string directory = GetCurrentDirectory();
  module->directory_ = ScriptMemory::Instance().Allocate(static_cast<uint32_t>(directory.size() + 1));
  if (const Addr text = module->directory_; text != 0) {
    std::memcpy(HostPtr(text), directory.c_str(), directory.size() + 1);
    if (void* e = dlsym(handle, "fSetCurrentDirectory")) CallPluginEntry(e, static_cast<int32_t>(text));
    if (void* e = dlsym(handle, "fSetFindPath")) CallPluginEntry(e, static_cast<int32_t>(text));
  }
  // The pointer must be taken before the next line moves the module away.
  Loaded().push_back(module.get());
  manager.AddPluginModule(std::move(module));
  return kPluginLoaded;
}

LoadedPlugin::LoadedPlugin(int32_t level, void* handle, std::string fullPath)
    : PluginModule(level), handle_(handle), fullPath_(std::move(fullPath)) {}

LoadedPlugin::~LoadedPlugin() {
  std::erase(Loaded(), this);
  // The library is closed before the directory text is freed, because its closing code may still
  // read the address it was given.
  dlclose(handle_);
  ScriptMemory::Instance().Free(directory_);
}

void LoadedPlugin::ResendSdk() const {
  if (sdk_ == 0) return;
  if (void* e = dlsym(handle_, "SetScriptSDK")) CallPluginEntry(e, static_cast<int32_t>(sdk_));
}

// The whole range must lie within one segment; with code set, that segment must be executable as
// well.
bool InLoadedPlugin(const void* p, size_t length, bool code) {
  const auto at = reinterpret_cast<uintptr_t>(p);
  for (const LoadedPlugin* m : Loaded()) {
    for (const LoadedPlugin::Span& s : m->memory_) {
      if (at >= s.start && at <= s.end && length <= s.end - at && (!code || s.code)) return true;
    }
  }
  return false;
}

void ResendSdkRecord() {
  // Loops over a copy, because a plug-in's entry runs inside the loop and a change to the list
  // would invalidate the iteration.
  const std::vector<LoadedPlugin*> loaded = Loaded();
  for (const LoadedPlugin* m : loaded) m->ResendSdk();
}

}  // namespace tv
