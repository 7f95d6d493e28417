/*
 * Offers a window message to the registered hooks in order until one returns non-zero.
 * Registration, removal and the walk share one static list without a lock, so they belong on one
 * thread. Removal during a walk only blanks entries, which keeps indices steady; the outermost
 * walk drops them at its end.
 */
#include "frame/window_hooks.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tv {
namespace {

struct HookList {
  std::vector<std::pair<WindowHandle, CWindowHook*>> pairs;
  int walking = 0;  // nested walks in progress; removal only blanks entries then
};

HookList& List() {
  static HookList list;
  return list;
}

void Compact(HookList& list) {
  if (list.walking > 0) return;
  std::erase_if(list.pairs, [](const auto& p) { return p.second == nullptr; });
}

}  // namespace

// Leaves no pointer to a dead hook in the list, even when the hook is destroyed during a walk.
CWindowHook::~CWindowHook() { UnregisterHook(); }

void CWindowHook::RegisterHook(WindowHandle window) {
  List().pairs.emplace_back(window, this);
  hookedWindow_ = window;
}

void CWindowHook::UnregisterHook() {
  HookList& list = List();
  for (auto& p : list.pairs) {
    if (p.second == this) p.second = nullptr;
  }
  Compact(list);
}

int32_t CallWindowHooks(const WindowMessage& message, bool* answered) {
  HookList& list = List();
  *answered = false;
  int32_t result = 0;
  ++list.walking;
  // Indexing, not iterators: a hook may append while we walk.
  for (size_t i = 0; i < list.pairs.size(); ++i) {
    // Copied, not referenced: OnMessage may register a hook and make the vector move its elements.
    auto [window, hook] = list.pairs[i];
    if (hook == nullptr || window != message.window) continue;
    int32_t r = hook->OnMessage(message.window, message.message, message.wParam, message.lParam);
    if (r != 0) {
      *answered = true;
      result = r;
      break;
    }
  }
  --list.walking;
  Compact(list);
  return result;
}

int WindowHookCount() {
  HookList& list = List();
  return static_cast<int>(std::count_if(list.pairs.begin(), list.pairs.end(), [](const auto& p) { return p.second != nullptr; }));
}

}  // namespace tv
