// SetConstParam and GetConstParam: every configuration key of the platform.
#include <algorithm>
#include <array>
#include <string>

#include "frame/message_box.h"
#include "language/script_args.h"
#include "runtime/core_builtins.h"
#include "runtime/engine_pools.h"
#include "runtime/platform_settings.h"
#include "runtime/script_engine.h"

namespace tv {
namespace {

// The same value as a refused argument, so a script cannot tell the two apart by the result.
constexpr int32_t kUnknownKey = 1;
constexpr size_t kKeyBuffer = 256;

// The key in capitals, as the comparison buffer holds it; empty when it
// cannot be read or does not fit.
std::string KeyOf(const ScriptArgs& a) {
  std::optional<std::string_view> key = a.Text(0, kKeyBuffer - 1);
  if (!key) return {};
  std::string upper(*key);
  // Only a to z change, so "caption" matches "CAPTION" and other bytes stay as they are.
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// The member pointer picks the flag, so one function serves several keys; any value other than 0
// switches it on.
int32_t SetFlag(bool PlatformSettings::*flag, const ScriptArgs& a) {
  Settings().*flag = a.Int(1) != 0;
  return 0;
}

int32_t Caption(const ScriptArgs& a) {
  std::optional<std::string_view> text = a.Text(1);
  if (!text) {
    RefuseArgument("SetConstParam");
    return 1;
  }
  // Stored before the hook runs, so the caption is kept even when setting the title fails and 1 is
  // returned.
  Settings().caption.assign(*text);
  return Hooks().SetWindowTitle(Settings().caption) ? 0 : 1;
}

// Changing either the count or the length rebuilds the table. The variable "string" is then
// registered again, so that scripts use the new table's address.
int32_t StringTable(int32_t PlatformSettings::*setting, const ScriptArgs& a) {
  Settings().*setting = a.Int(1);
  CreateStringTable();
  if (CScriptEngine* engine = CurrentEngine()) engine->names().RegisterVariable("string", StringTableAddress());
  return 0;
}

// The meaning of the result depends on the kind. A yes-no box returns 1 for answer 1 and 0
// otherwise, so refused texts read as no; an information box returns 0 when shown and 1 when
// refused.
int32_t Box(const ScriptArgs& a, MessageBoxKind kind) {
  std::optional<std::string_view> caption = a.Text(1), text = a.Text(2);
  if (!caption || !text) {
    RefuseArgument("SetConstParam");
    return kind == MessageBoxKind::YesNo ? 0 : 1;
  }
  const int answer = ShowMessageBox(*caption, *text, kind);
  return kind == MessageBoxKind::YesNo ? (answer == 1 ? 1 : 0) : 0;
}

int32_t WindowPos(const ScriptArgs& a) {
  PlatformSettings& s = Settings();
  s.hasWindowPos = true;
  s.windowX = a.Int(1);
  s.windowY = a.Int(2);
  Hooks().MoveWindow(s.windowX, s.windowY);
  return 0;
}

using SetHandler = int32_t (*)(const ScriptArgs&);
struct SetKey {
  const char* key;
  SetHandler handler;
};

// Keys must be in capitals, as KeyOf produces them. The array size must match the entries, because
// a spare element would have a null key that SetConstParam then compares.
const std::array<SetKey, 11> kSetKeys = {{
    {"ENABLEPAUSE", [](const ScriptArgs& a) { return SetFlag(&PlatformSettings::pauseEnabled, a); }},
    {"ENABLEMULTIAPP", [](const ScriptArgs& a) { return SetFlag(&PlatformSettings::multiInstance, a); }},
    {"CAPTION", Caption},
    {"STRINGMAX", [](const ScriptArgs& a) { return StringTable(&PlatformSettings::stringCount, a); }},
    {"STRINGLENGTH", [](const ScriptArgs& a) { return StringTable(&PlatformSettings::stringLength, a); }},
    {"USE_XZ_FOR_BUTTON", [](const ScriptArgs& a) { return SetFlag(&PlatformSettings::xzForButton, a); }},
    {"INSTRUCTIONAREA",
     [](const ScriptArgs& a) {
       Settings().instructionArea = a.Int(1);
       return int32_t{0};
     }},
    {"MESSAGEBOX", [](const ScriptArgs& a) { return Box(a, MessageBoxKind::Information); }},
    {"YESNO", [](const ScriptArgs& a) { return Box(a, MessageBoxKind::YesNo); }},
    {"USEFLIP",
     [](const ScriptArgs& a) {
       Settings().useFlip = a.Int(1) != 0;
       Hooks().SetUseFlip(Settings().useFlip != 0);
       return int32_t{0};
     }},
    {"WINDOWPOS", WindowPos},
}};

// A value of the system's own making, the same in every run.
uint32_t EncodeKey() {
  // This is the 32-bit FNV-1a hash, with unsigned arithmetic wrapping at 2^32. Changing the text
  // changes the value scripts receive.
  uint32_t h = 2166136261u;
  for (unsigned char c : std::string_view("qoruSDK ENCODEKEY")) h = (h ^ c) * 16777619u;
  return h;
}

}  // namespace

namespace builtin {

int32_t SetConstParam(int32_t* args) {
  ScriptArgs a(args);
  const std::string key = KeyOf(a);
  // Pool names are looked up first, so a pool with the same name as a key in kSetKeys would hide
  // it.
  if (const EnginePool* pool = FindPool(key)) {
    RecreatePool(*pool, a.Int(1));
    return 0;
  }
  for (const SetKey& k : kSetKeys)
    if (key == k.key) return k.handler(a);
  return kUnknownKey;
}

int32_t GetConstParam(int32_t* args) {
  ScriptArgs a(args);
  const std::string key = KeyOf(a);
  if (key == "SCREENSIZE") {
    int32_t* width = a.Words(1, 1);
    int32_t* height = a.Words(2, 1);
    // Both addresses are checked before the hook writes, so a bad one leaves neither word changed.
    if (width == nullptr || height == nullptr) {
      RefuseArgument("GetConstParam");
      return 1;
    }
    Hooks().ScreenSize(*width, *height);
    return 0;
  }
  if (key == "ENCODEKEY") {
    // Without a usable slot nothing is written, yet the result is still 0.
    if (int32_t* slot = a.Slot(1)) *slot = static_cast<int32_t>(EncodeKey());
    return 0;
  }
  // Here the result is the record's address itself, not a status.
  if (key == "SCRIPTSDK") return static_cast<int32_t>(ScriptSdkRecord());
  return kUnknownKey;
}

}  // namespace builtin
}  // namespace tv
