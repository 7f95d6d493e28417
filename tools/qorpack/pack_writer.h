// Writing pack archives, for game authors' tools; the engine only reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/pack_format.h"

namespace tv {

struct PackSource {
  std::string name;  // Shift-JIS, backslashes between components
  std::vector<uint8_t> data;
};

struct PackResult {
  std::vector<uint8_t> bytes;
  std::string error;  // empty on success
};

// The archive of `members` in their order. Kinds with a stored size get
// LZSS code for members it makes smaller; the rest are stored as they are.
PackResult WritePack(PackKind kind, const std::vector<PackSource>& members);

// The smallest kind whose name field holds every name ("qorupkEx" or, for
// long names, "qorupkDx").
PackKind KindForNames(const std::vector<PackSource>& members);

}  // namespace tv
