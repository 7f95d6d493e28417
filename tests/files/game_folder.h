// A fresh host directory per test, made the system's current directory.
#pragma once

#include "tests/support/current_folder.h"

namespace tv::test {

using GameFolder = CurrentFolder;

}  // namespace tv::test
