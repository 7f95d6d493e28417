// The declared variables of a compilation: the parameters and locals of the
// function being compiled, and the globals, each table in declaration order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tv {

struct Symbol {
  std::string name;
  bool isArray = false;
  uint32_t count = 0;     // elements of an array, 0 otherwise
  uint32_t size = 4;      // bytes
  uint32_t location = 0;  // a global's address; a local's or parameter's offset
  int pointerLevel = 0;
};

class SymbolTables {
 public:
  // Null when the name is already in the table it goes to.
  Symbol* Declare(bool global, std::string_view name, bool isArray, uint32_t count, int pointerLevel);

  void BeginFunction();
  void SetInParameterList(bool on) { inParameters_ = on; }

  uint32_t FrameSize() const { return frameSize_; }
  uint32_t ParameterBytes() const { return 4u * static_cast<uint32_t>(parameters_.size()); }
  int PointerLevel(std::string_view name) const;

  // Among the parameters, then the locals.
  struct Local {
    const Symbol* symbol = nullptr;
    bool parameter = false;
  };
  Local FindLocal(std::string_view name) const;
  const Symbol* FindGlobal(std::string_view name) const;
  const std::vector<Symbol>& globals() const { return globals_; }

 private:
  std::vector<Symbol> parameters_, locals_, globals_;
  std::unordered_map<std::string, size_t> globalIndex_;
  uint32_t frameSize_ = 0;
  bool inParameters_ = false;
};

}  // namespace tv
