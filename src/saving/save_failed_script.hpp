#pragma once

#include <string>
#include <string_view>

namespace tavrine {

// The script that tells the page a save could not be opened: it calls
// window.__animeSaveFailed with the save id, when the page defines it. The id
// is written as a single-quoted script string that no id can leave.
std::string saveFailedScript(std::string_view id);

}  // namespace tavrine
