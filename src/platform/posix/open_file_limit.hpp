#pragma once

namespace tavrine {

// Raises this process's soft limit on open file descriptors to its hard
// limit. Returns whether the soft limit now equals the hard limit.
bool raiseOpenFileLimit();

}  // namespace tavrine
