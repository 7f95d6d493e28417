// Text streams as the system's C library has them: "\n" is CR LF in the file.
#pragma once

#include <cstdio>

namespace tv {

// A text stream over `binary`, which it owns from now on (closing it closes
// both); null on failure, when `binary` stays the caller's.
std::FILE* WrapTextStream(std::FILE* binary, const char* mode);

}  // namespace tv
