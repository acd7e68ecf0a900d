#pragma once

#include <sys/types.h>

#include <string_view>
#include <vector>

namespace tavrine::engine {

// The processes below this one (its children, theirs, and so on, through
// WebKit's sandbox) whose program file is named `program`: this test's own
// WebKit processes, never another program's that happens to share the name.
std::vector<pid_t> descendantsRunning(std::string_view program);

// Sends SIGKILL to each; the number that were still there to kill.
int killAll(const std::vector<pid_t>& processes);

}  // namespace tavrine::engine
