#pragma once

#include <string_view>

#include "platform/screen_chrome.hpp"

namespace tavrine {

// The orientations a page's mode allows: "portrait" and "landscape" lock,
// anything else (compared exactly, case-sensitive) releases the lock to every
// orientation but upside-down portrait.
OrientationMask orientationMaskForMode(std::string_view mode);

}  // namespace tavrine
