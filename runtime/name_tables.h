// The names scripts can reach: built-in functions, host variables and the
// functions of imported plug-ins. Every name is resolved while compiling;
// nothing is looked up at run time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "language/native_functions.h"

namespace tv {

struct FunctionEntry {
  std::string name;  // Shift-JIS, compared byte for byte
  BuiltinHandler handler = nullptr;
  Addr stub = 0;     // what scripts hold: the handler's entry stub
  int module = -1;   // the plug-in module that supplied it; -1 for a built-in
};

struct VariableEntry {
  std::string name;
  Addr address = 0;  // where the variable's words lie in script memory
};

class NameTables {
 public:
  NameTables() = default;
  ~NameTables();
  NameTables(const NameTables&) = delete;
  NameTables& operator=(const NameTables&) = delete;

  // Appends, never looking for an earlier entry of the same name.
  int RegisterFunction(std::string_view name, BuiltinHandler handler);
  // Replaces the address of an existing name, else appends.
  int RegisterVariable(std::string_view name, Addr address);
  // Appends to the plug-in function table.
  int RegisterPluginFunction(std::string_view name, BuiltinHandler handler, int module);
  // Drops the plug-in functions of the modules `drop` selects; their stubs
  // stop being functions.
  void RemovePluginFunctions(const std::function<bool(int module)>& drop);

  // Built-ins first, then plug-in functions; the first equal name wins.
  const FunctionEntry* FindFunction(std::string_view name) const;
  const VariableEntry* FindVariable(std::string_view name) const;

  const std::vector<FunctionEntry>& builtins() const { return builtins_; }
  const std::vector<VariableEntry>& variables() const { return variables_; }
  const std::vector<FunctionEntry>& pluginFunctions() const { return plugins_; }

 private:
  std::vector<FunctionEntry> builtins_;
  std::vector<VariableEntry> variables_;
  std::vector<FunctionEntry> plugins_;
};

}  // namespace tv
