/*
 * Works out the user's cache and data folders: an absolute path in the folder's own variable wins,
 * otherwise a fixed subfolder of the home folder is used. The paths are only computed, never
 * created, so a caller may get one that does not exist yet.
 */
#include "platform/posix/user_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tavrine {
namespace fs = std::filesystem;

namespace {

std::optional<fs::path> absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return std::nullopt;
    return fs::path(value);
}

// $HOME as the shell gives it, else the user's entry in the password database.
fs::path homeFolder() {
    if (auto home = absoluteFromEnvironment("HOME")) return *home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no figure, and the buffer still needs a size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A result of 0 with found still null means the user has no entry.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/";
}

fs::path baseFolder(const char* variable, const fs::path& underHome) {
    return absoluteFromEnvironment(variable).value_or(homeFolder() / underHome);
}

}  // namespace

fs::path userCacheFolder() {
    return baseFolder("XDG_CACHE_HOME", ".cache");
}

fs::path userDataFolder() {
    return baseFolder("XDG_DATA_HOME", fs::path(".local") / "share");
}

}  // namespace tavrine
