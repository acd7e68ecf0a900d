#include "chrome/orientation_mask.hpp"

namespace tavrine {

OrientationMask orientationMaskForMode(std::string_view mode) {
    using namespace orientation;
    if (mode == "portrait") return kPortrait;
    if (mode == "landscape") return kLandscapeRight | kLandscapeLeft;
    return kPortrait | kLandscapeRight | kLandscapeLeft;
}

}  // namespace tavrine
