#include "platform/posix/run_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

namespace tavrine {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRunPrefix = "run-";

// The folder at path, opened without following a link, when it is a folder of
// this user that no one else can enter. One this run has just made is set to
// 0700 first, whatever the process's umask made of it.
int openPrivateFolder(const fs::path& path, bool madeNow) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat status {};
    bool ours = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
    if (ours && madeNow) ours = ::fchmod(fd, 0700) == 0 && ::fstat(fd, &status) == 0;
    if (ours && (status.st_mode & 07777) == 0700) return fd;
    ::close(fd);
    return -1;
}

struct Root {
    fs::path path;
    int fd;
    bool fresh;  // made with mkdtemp for this run alone
};

std::optional<Root> openRoot(const fs::path& preferred) {
    std::error_code ignored;
    fs::create_directories(preferred.parent_path(), ignored);
    bool made = ::mkdir(preferred.c_str(), 0700) == 0;
    if (int fd = openPrivateFolder(preferred, made); fd >= 0) return Root{preferred, fd, false};

    std::string pattern = preferred.string() + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    if (int fd = openPrivateFolder(pattern, true); fd >= 0) return Root{pattern, fd, true};
    ::rmdir(pattern.c_str());
    return std::nullopt;
}

// A folder of the run's own in the root, open and locked; -1 when none.
int makeRunFolder(const fs::path& root, fs::path& path) {
    std::string pattern = (root / kRunPrefix).string() + "XXXXXX";
    if (!::mkdtemp(pattern.data())) return -1;
    int fd = openPrivateFolder(pattern, true);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        path = pattern;
        return fd;
    }
    if (fd >= 0) ::close(fd);
    ::rmdir(pattern.c_str());
    return -1;
}

// The root is private, so nothing in it can be swapped between the lock and
// the removal.
void removeLeftovers(const fs::path& root, const fs::path& own) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root, error)) {
        const fs::path& path = entry.path();
        if (path == own || !path.filename().string().starts_with(kRunPrefix)) continue;
        int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) fs::remove_all(path, error);
        ::close(fd);
    }
}

}  // namespace

std::unique_ptr<RunFolder> RunFolder::make(const fs::path& preferredRoot) {
    auto root = openRoot(preferredRoot);
    if (!root) return nullptr;
    // A run that has made its folder but not yet locked it must not look
    // like a dead one to another run starting at the same moment.
    ::flock(root->fd, LOCK_EX);
    fs::path path;
    int lock = makeRunFolder(root->path, path);
    if (lock >= 0) removeLeftovers(root->path, path);
    ::close(root->fd);  // and with it the lock on the root
    if (lock < 0) {
        if (root->fresh) ::rmdir(root->path.c_str());
        return nullptr;
    }
    return std::unique_ptr<RunFolder>(new RunFolder(std::move(path), lock, root->fresh ? root->path : fs::path()));
}

RunFolder::RunFolder(fs::path path, int lock, fs::path freshRoot)
    : path_(std::move(path)), lock_(lock), freshRoot_(std::move(freshRoot)) {}

RunFolder::~RunFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    ::close(lock_);
    if (!freshRoot_.empty()) ::rmdir(freshRoot_.c_str());
}

}  // namespace tavrine
