// The formatter of the sprintf family: integers and texts only, parsed here
// so that no conversion can read or write outside script memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "language/script_args.h"

namespace tv {

// Formats `format` with the argument words from `firstValue` on. At most
// `limit` bytes come out. `refused` is set when a text value could not be
// read (it is shown as "(null)").
std::string FormatScriptText(std::string_view format, const ScriptArgs& args, int firstValue, size_t limit,
                             bool* refused = nullptr);

// The text at `a` up to its terminator or `maxLength` bytes, whichever comes
// first; nullopt when a byte before that cannot be read.
std::optional<std::string_view> ReadTextUpTo(Addr a, uint32_t maxLength);

}  // namespace tv
