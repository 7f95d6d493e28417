/*
 * Holds three lists searched in order of registration. Function registration also obtains the stub
 * that scripts call, and removing plug-in functions retires those stubs, which the destructor does
 * for all that remain.
 */
#include "runtime/name_tables.h"

#include <algorithm>

namespace tv {

NameTables::~NameTables() {
  RemovePluginFunctions([](int) { return true; });
}

// Since FindFunction takes the first match, a later registration under the same name stays hidden
// behind the earlier one.
int NameTables::RegisterFunction(std::string_view name, BuiltinHandler handler) {
  builtins_.push_back({std::string(name), handler, NativeFunctions::Instance().Register(handler), -1});
  return 0;
}

int NameTables::RegisterVariable(std::string_view name, Addr address) {
  for (VariableEntry& v : variables_) {
    if (v.name == name) {
      v.address = address;
      return 0;
    }
  }
  variables_.push_back({std::string(name), address});
  return 0;
}

int NameTables::RegisterPluginFunction(std::string_view name, BuiltinHandler handler, int module) {
  plugins_.push_back({std::string(name), handler, NativeFunctions::Instance().Register(handler), module});
  return 0;
}

void NameTables::RemovePluginFunctions(const std::function<bool(int module)>& drop) {
  NativeFunctions& natives = NativeFunctions::Instance();
  // Partitioning keeps the dropped entries intact at the end, so their stubs can still be read and
  // retired before the erase. Being stable, it also leaves the order of the rest, and so which
  // equal name wins, unchanged.
  auto gone = std::stable_partition(plugins_.begin(), plugins_.end(), [&](const FunctionEntry& e) { return !drop(e.module); });
  for (auto it = gone; it != plugins_.end(); ++it) natives.Retire(it->stub);
  plugins_.erase(gone, plugins_.end());
}

const FunctionEntry* NameTables::FindFunction(std::string_view name) const {
  for (const FunctionEntry& e : builtins_)
    if (e.name == name) return &e;
  for (const FunctionEntry& e : plugins_)
    if (e.name == name) return &e;
  return nullptr;
}

const VariableEntry* NameTables::FindVariable(std::string_view name) const {
  for (const VariableEntry& v : variables_)
    if (v.name == name) return &v;
  return nullptr;
}

}  // namespace tv
