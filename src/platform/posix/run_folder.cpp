#include "platform/posix/run_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tavrine {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRunPrefix = "run-";
constexpr const char* kLockName = ".lock";
// mkdtemp's six letters and digits.
constexpr std::size_t kUniqueLength = 6;
// A fresh root can be taken by another run's sweep between its making and its
// lock; that is rare, and a second name is as good as the first.
constexpr int kFreshRootAttempts = 4;

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

UniqueFd openFolderAt(int at, const char* name) {
    return UniqueFd(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Whether the open folder is this user's and no one else can enter it. One this
// run has just made is set to 0700 first, whatever the process's umask made of it.
bool isPrivateFolder(int fd, bool madeNow) {
    struct stat status {};
    bool ours = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
    if (ours && madeNow) ours = ::fchmod(fd, 0700) == 0 && ::fstat(fd, &status) == 0;
    return ours && (status.st_mode & 07777) == 0700;
}

UniqueFd openPrivateFolder(const fs::path& path, bool madeNow) {
    UniqueFd fd = openFolderAt(AT_FDCWD, path.c_str());
    if (fd && !isPrivateFolder(fd.get(), madeNow)) fd.reset();
    return fd;
}

bool lock(int fd, int how) {
    int result;
    do result = ::flock(fd, how);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

// The folder's lock file, made if asked and opened for writing; not locked.
UniqueFd openLockFile(int folder, int create) {
    return UniqueFd(::openat(folder, kLockName, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | create, 0600));
}

// A lock file this run has just made, locked; none when another run took it
// first, or removed it before the lock was taken (it then has no name left).
UniqueFd lockNewFolder(int folder) {
    UniqueFd file = openLockFile(folder, O_CREAT | O_EXCL);
    struct stat status {};
    if (!file || !lock(file.get(), LOCK_EX | LOCK_NB) || ::fstat(file.get(), &status) != 0 || status.st_nlink == 0)
        return {};
    return file;
}

std::vector<std::string> namesIn(int folder) {
    std::vector<std::string> names;
    int listed = ::dup(folder);
    if (listed < 0) return names;
    DIR* stream = ::fdopendir(listed);
    if (!stream) {
        ::close(listed);
        return names;
    }
    ::rewinddir(stream);
    while (const dirent* entry = ::readdir(stream)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(stream);
    return names;
}

// Everything in the open folder, each entry reached from its own folder's
// descriptor and never through a link: a link found inside is removed itself,
// whatever it points at.
void removeContents(int folder) {
    for (const std::string& name : namesIn(folder)) {
        struct stat status {};
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(status.st_mode)) {
            if (UniqueFd inner = openFolderAt(folder, name.c_str())) removeContents(inner.get());
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
}

void removeFolderAt(int at, const std::string& name, int folder) {
    removeContents(folder);
    ::unlinkat(at, name.c_str(), AT_REMOVEDIR);
}

// A run's folder whose lock nobody holds. Earlier builds locked the folder
// itself, and a run that died before making its lock file has none: for those
// the folder's own lock decides, and only a lock held elsewhere keeps them.
bool isDeadRun(int run) {
    if (UniqueFd file = openLockFile(run, 0)) return lock(file.get(), LOCK_EX | LOCK_NB);
    if (errno != ENOENT) return false;
    return lock(run, LOCK_EX | LOCK_NB) || errno != EWOULDBLOCK;
}

// The runs' folders in a root that no run holds any more. The caller holds the
// root's lock, under which runs make their folders, so none is half made.
void removeDeadRuns(int root, std::string_view own) {
    for (const std::string& name : namesIn(root)) {
        if (name == own || !name.starts_with(kRunPrefix)) continue;
        UniqueFd run = openFolderAt(root, name.c_str());
        if (run && isDeadRun(run.get())) removeFolderAt(root, name, run.get());
    }
}

bool isFreshRootName(std::string_view name, std::string_view preferred) {
    if (name.size() != preferred.size() + 1 + kUniqueLength || !name.starts_with(preferred) ||
        name[preferred.size()] != '-')
        return false;
    for (char c : name.substr(preferred.size() + 1)) {
        bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alphanumeric) return false;
    }
    return true;
}

// The fresh roots that earlier runs made beside the preferred one and no run
// holds: what a crashed run left there is removed with them. A fresh root is
// locked from before anything is put in it, so one whose lock is free holds
// nothing of a live run. One without a lock file is either being made at this
// moment (empty) or was left by an earlier build, whose runs locked only their
// own folders: only its dead runs are removed, and the root once it is empty.
void removeDeadFreshRoots(const fs::path& preferred) {
    const fs::path parentPath = preferred.parent_path().empty() ? fs::path(".") : preferred.parent_path();
    UniqueFd parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent) return;
    const std::string preferredName = preferred.filename().string();
    for (const std::string& name : namesIn(parent.get())) {
        if (!isFreshRootName(name, preferredName)) continue;
        UniqueFd root = openFolderAt(parent.get(), name.c_str());
        // Someone else's folder, or one open to others, is not one of ours.
        if (!root || !isPrivateFolder(root.get(), false)) continue;
        if (UniqueFd held = openLockFile(root.get(), 0)) {
            if (lock(held.get(), LOCK_EX | LOCK_NB)) removeFolderAt(parent.get(), name, root.get());
        } else if (errno == ENOENT) {
            // An earlier build's run held the folder's own lock while it made its folder there.
            if (!lock(root.get(), LOCK_EX | LOCK_NB) && errno == EWOULDBLOCK) continue;
            removeDeadRuns(root.get(), {});
            ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR);
        }
    }
}

struct Root {
    fs::path path;
    UniqueFd folder;
    UniqueFd lock;  // held while runs are made and swept; a fresh root's for the whole run
    bool fresh;     // made with mkdtemp for this run alone
};

std::optional<Root> freshRoot(const fs::path& preferred) {
    for (int attempt = 0; attempt < kFreshRootAttempts; ++attempt) {
        std::string pattern = preferred.string() + "-XXXXXX";
        if (!::mkdtemp(pattern.data())) return std::nullopt;
        UniqueFd folder = openPrivateFolder(pattern, true);
        UniqueFd held = folder ? lockNewFolder(folder.get()) : UniqueFd();
        if (held) return Root{pattern, std::move(folder), std::move(held), true};
        if (folder) ::unlinkat(folder.get(), kLockName, 0);
        ::rmdir(pattern.c_str());
    }
    return std::nullopt;
}

std::optional<Root> openRoot(const fs::path& preferred) {
    bool made = ::mkdir(preferred.c_str(), 0700) == 0;
    if (UniqueFd folder = openPrivateFolder(preferred, made)) {
        // Without the lock the runs only lose their turns; their folders
        // keep their own locks.
        UniqueFd held = openLockFile(folder.get(), O_CREAT);
        if (held && !lock(held.get(), LOCK_EX)) held.reset();
        return Root{preferred, std::move(folder), std::move(held), false};
    }
    return freshRoot(preferred);
}

// A folder of the run's own in the root, with its lock file locked; none when
// it could not be made.
UniqueFd makeRunFolder(const fs::path& root, fs::path& path) {
    std::string pattern = (root / kRunPrefix).string() + "XXXXXX";
    if (!::mkdtemp(pattern.data())) return {};
    UniqueFd folder = openPrivateFolder(pattern, true);
    UniqueFd held = folder ? lockNewFolder(folder.get()) : UniqueFd();
    if (held) {
        path = pattern;
        return held;
    }
    if (folder) ::unlinkat(folder.get(), kLockName, 0);
    ::rmdir(pattern.c_str());
    return {};
}

}  // namespace

std::unique_ptr<RunFolder> RunFolder::make(const fs::path& preferredRoot) {
    std::error_code ignored;
    fs::create_directories(preferredRoot.parent_path(), ignored);
    removeDeadFreshRoots(preferredRoot);
    auto root = openRoot(preferredRoot);
    if (!root) return nullptr;
    fs::path path;
    UniqueFd held = makeRunFolder(root->path, path);
    if (held) removeDeadRuns(root->folder.get(), path.filename().string());
    if (!held) {
        if (root->fresh) removeFolderAt(AT_FDCWD, root->path.string(), root->folder.get());
        return nullptr;
    }
    // A preferred root's lock ends with the Root; a fresh one's with the run.
    int freshRootLock = root->fresh ? root->lock.release() : -1;
    return std::unique_ptr<RunFolder>(
        new RunFolder(std::move(path), held.release(), root->fresh ? root->path : fs::path(), freshRootLock));
}

RunFolder::RunFolder(fs::path path, int lock, fs::path freshRoot, int freshRootLock)
    : path_(std::move(path)), lock_(lock), freshRoot_(std::move(freshRoot)), freshRootLock_(freshRootLock) {}

RunFolder::~RunFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    ::close(lock_);
    if (!freshRoot_.empty()) {
        ::unlink((freshRoot_ / kLockName).c_str());
        ::rmdir(freshRoot_.c_str());
        ::close(freshRootLock_);
    }
}

}  // namespace tavrine
