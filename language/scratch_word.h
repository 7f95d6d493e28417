// The one word of script memory that receives results nothing consumes.
#pragma once

#include "language/script_memory.h"

namespace tv {

Addr ScratchWordAddress();

}  // namespace tv
