#pragma once

#include "cli/compareoptions.h"

namespace cli {

// The whole command; its exit status: 0 every unit meets every target, 5 a target missed or a
// metric that could not be computed, 1 a file that cannot be read, parsed or written.
int RunCompare(const CompareOptions& options);

} // namespace cli
