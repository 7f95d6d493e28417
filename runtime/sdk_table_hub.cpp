// The event hub: a service object for plug-ins. It lists up to 16 plug-in
// objects and keeps 88 channels of (object, value) entries ordered by value;
// its calls go to the objects' three virtual operations. Objects are called
// from a copy of the list, so an operation may change the hub it is called
// from. A full list, a channel number outside 0..87, an object that is not
// in script memory and one whose operations are not a loaded plug-in's are
// ignored.
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "runtime/plugin_module.h"
#include "runtime/sdk_objects.h"
#include "runtime/sdk_record.h"

namespace tv {
namespace {

struct Entry {
  Addr object;
  int32_t value;
};

struct EventHub {
  std::vector<Addr> objects;
  std::array<std::vector<Entry>, TV_HUB_CHANNELS> channels;
};

SdkObjects<EventHub>& Hubs() {
  static SdkObjects<EventHub> hubs;
  return hubs;
}

std::vector<Entry>* Channel(EventHub* hub, int32_t channel) {
  return channel >= 0 && channel < TV_HUB_CHANNELS ? &hub->channels[static_cast<size_t>(channel)] : nullptr;
}

// The object's table of operations: the native pointer at its start. A
// script can write such an object too, so the table and the operation
// called must lie in a loaded plug-in.
const TvHubOperations* Operations(Addr object) {
  if (!SdkReadable(object, sizeof(void*))) return nullptr;
  const TvHubOperations* ops = static_cast<TvHubObject*>(HostPtr(object))->operations;
  return InLoadedPlugin(ops, sizeof *ops, false) ? ops : nullptr;
}
template <class F>
bool IsCode(F f) {
  return InLoadedPlugin(reinterpret_cast<const void*>(f), 1, true);
}
TvHubObject* Self(Addr object) { return static_cast<TvHubObject*>(HostPtr(object)); }

#define HUB_OR(result)                  \
  EventHub* h = Hubs().Find(object);    \
  if (h == nullptr) return result

int32_t Clear(Addr object) {
  HUB_OR(0);
  h->objects.clear();
  return 0;
}
int32_t Add(Addr object, Addr member) {
  HUB_OR(0);
  if (h->objects.size() < TV_HUB_OBJECTS && SdkReadable(member, sizeof(void*))) h->objects.push_back(member);
  return static_cast<int32_t>(h->objects.size());
}
int32_t Remove(Addr object, Addr member) {
  HUB_OR(0);
  std::erase(h->objects, member);
  return 0;
}
int32_t CallAll(Addr object) {
  HUB_OR(0);
  const std::vector<Addr> listed = h->objects;
  for (Addr m : listed) {
    const TvHubOperations* ops = Operations(m);
    if (ops != nullptr && IsCode(ops->first)) ops->first(Self(m));
  }
  return 0;
}
int32_t ClearChannels(Addr object) {
  HUB_OR(0);
  for (auto& c : h->channels) c.clear();
  return 0;
}
int32_t ChannelAdd(Addr object, int32_t channel, Addr member, int32_t value) {
  HUB_OR(0);
  std::vector<Entry>* c = Channel(h, channel);
  if (c == nullptr || !SdkReadable(member, sizeof(void*))) return 0;
  // After every entry of the same value: equal values keep the order they came in.
  auto at = std::upper_bound(c->begin(), c->end(), value, [](int32_t v, const Entry& e) { return v < e.value; });
  c->insert(at, {member, value});
  return 0;
}
int32_t ChannelRemove(Addr object, int32_t channel, Addr, int32_t value) {
  HUB_OR(0);
  if (std::vector<Entry>* c = Channel(h, channel)) std::erase_if(*c, [value](const Entry& e) { return e.value == value; });
  return 0;
}
template <bool Second>
int32_t ChannelCall(Addr object, int32_t channel) {
  HUB_OR(0);
  std::vector<Entry>* c = Channel(h, channel);
  if (c == nullptr) return 0;
  const std::vector<Entry> entries = *c;
  for (const Entry& e : entries) {
    const TvHubOperations* ops = Operations(e.object);
    const auto operation = ops == nullptr ? nullptr : Second ? ops->second : ops->third;
    if (operation != nullptr && IsCode(operation) && operation(Self(e.object), e.value)) return 1;
  }
  return 0;
}
uint32_t NewHub() { return Hubs().Add(std::make_unique<EventHub>(), 16); }
int32_t DeleteHub(Addr hub) {
  Hubs().Remove(hub);
  return 0;
}

}  // namespace

void AddHubEntries(SdkTableWriter& t) {
  t.Method(TV_SDK_HUB_CLEAR, Clear);
  t.Method(TV_SDK_HUB_ADD, Add);
  t.Method(TV_SDK_HUB_REMOVE, Remove);
  t.Method(TV_SDK_HUB_CALL_ALL, CallAll);
  t.Method(TV_SDK_HUB_CLEAR_CHANNELS, ClearChannels);
  t.Method(TV_SDK_HUB_CHANNEL_ADD, ChannelAdd);
  t.Method(TV_SDK_HUB_CHANNEL_REMOVE, ChannelRemove);
  t.Method(TV_SDK_HUB_CHANNEL_CALL2, ChannelCall<true>);
  t.Method(TV_SDK_HUB_CHANNEL_CALL3, ChannelCall<false>);
  t.Plain(TV_SDK_NEW_HUB, NewHub);
  t.Plain(TV_SDK_DELETE_HUB, DeleteHub);
}

}  // namespace tv
