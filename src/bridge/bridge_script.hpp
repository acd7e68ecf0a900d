#pragma once

#include <string_view>

namespace tavrine {

// The script injected at document start into every main-frame page: it
// defines window.Deruzar, whose functions post page messages to "anime".
std::string_view bridgeScript();

}  // namespace tavrine
