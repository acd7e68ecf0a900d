#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/url.hpp"

namespace tavrine {

// What the site's update manifest offers: a build number, the version text to
// show, and the package's absolute address.
struct UpdateManifest {
    std::int64_t versionCode;
    std::string versionName;  // "versionName", or the decimal versionCode without one
    Url packageUrl;
};

// Reads a manifest body; none when the body is missing, is not a JSON object,
// or lacks a whole "versionCode" within 64 bits or a "url" text that resolves
// against base to an address that is not a file system's.
std::optional<UpdateManifest> parseUpdateManifest(const std::optional<std::string>& body, const Url& base);

// Whether the offered build is newer than the running one.
constexpr bool offersNewerBuild(std::int64_t versionCode, std::int64_t build) {
    return versionCode > build;
}

}  // namespace tavrine
