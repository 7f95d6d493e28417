// tvc --fix-line-ends: scripts written on Linux have LF line ends, and the
// compiler needs CR LF. Each file is rewritten beside itself and renamed.
#pragma once

#include <string>
#include <vector>

namespace tv {

// Host paths. Prints what it did with each file; 0 when every file is fine
// now, 1 when one could not be read or written.
int FixLineEnds(const std::vector<std::string>& files);

}  // namespace tv
