/*
 * Keeps parameters, locals and globals in declaration order and gives parameters and locals their
 * offsets. Declare picks the table; the lookups scan parameters and locals one by one, while
 * globals go through a hash index. BeginFunction empties the per-function tables and leaves the
 * globals alone.
 */
#include "language/symbol_tables.h"

namespace tv {
namespace {

const Symbol* Find(const std::vector<Symbol>& table, std::string_view name) {
  for (const Symbol& s : table)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace

Symbol* SymbolTables::Declare(bool global, std::string_view name, bool isArray, uint32_t count, int pointerLevel) {
  std::vector<Symbol>& table = global ? globals_ : inParameters_ ? parameters_ : locals_;
  if (global ? globalIndex_.count(std::string(name)) != 0 : Find(table, name) != nullptr) return nullptr;
  Symbol s;
  s.name = std::string(name);
  s.isArray = isArray;
  s.count = isArray ? count : 0;
  s.size = isArray ? 4u * count : 4u;  // parameters are always single words
  s.pointerLevel = pointerLevel;
  if (!global && inParameters_) {
    s.isArray = false;
    s.count = 0;
    s.size = 4;
    // Taken before the push, so parameters get the offsets 0, 4, 8 in order of declaration.
    s.location = 4u * static_cast<uint32_t>(parameters_.size());
  } else if (!global) {
    s.location = frameSize_;
    frameSize_ += s.size;
  }
  // The index is the position the symbol takes in the push below, and the name is copied before
  // the move empties it.
  if (global) globalIndex_.emplace(s.name, globals_.size());
  table.push_back(std::move(s));
  // Points into a vector: the next declaration in the same table may move it.
  return &table.back();
}

void SymbolTables::BeginFunction() {
  parameters_.clear();
  locals_.clear();
  frameSize_ = 0;
}

int SymbolTables::PointerLevel(std::string_view name) const {
  if (const Symbol* s = Find(parameters_, name)) return s->pointerLevel;
  if (const Symbol* s = Find(locals_, name)) return s->pointerLevel;
  if (const Symbol* s = FindGlobal(name)) return s->pointerLevel;
  return 0;
}

SymbolTables::Local SymbolTables::FindLocal(std::string_view name) const {
  if (const Symbol* s = Find(parameters_, name)) return {s, true};
  return {Find(locals_, name), false};
}

const Symbol* SymbolTables::FindGlobal(std::string_view name) const {
  auto it = globalIndex_.find(std::string(name));
  return it == globalIndex_.end() ? nullptr : &globals_[it->second];
}

}  // namespace tv
